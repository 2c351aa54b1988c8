#!/usr/bin/env bash
# Checks that C++ files follow the repository's .clang-format; lists those
# that deviate and fails when there is one.  Changes nothing.
#   tools/check_format.sh [file...]    (no files: every tracked .cpp and .h)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 2; }
if [ "$#" -eq 0 ]; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    files=("$@")
fi
deviating=0
for f in "${files[@]}"; do
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        echo "$f"
        deviating=$((deviating + 1))
    fi
done
if [ "$deviating" -gt 0 ]; then
    echo "$deviating file(s) deviate from .clang-format (clang-format -i FILE puts them right)" >&2
    exit 1
fi
