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
# One clang-format for all files: it names each deviating file in its warnings.
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1 >/dev/null) && exit 0
mapfile -t deviating < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    <<<"$report" | sort -u)
if [ "${#deviating[@]}" -eq 0 ]; then
    # It failed for another reason (a file it cannot read): say that one.
    echo "$report" >&2
    exit 2
fi
printf '%s\n' "${deviating[@]}"
echo "${#deviating[@]} file(s) deviate from .clang-format (clang-format -i FILE puts them right)" >&2
exit 1
