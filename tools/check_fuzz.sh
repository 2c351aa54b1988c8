#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, address and undefined-behaviour
# sanitizers, no tests) and runs each one for a short while on its seeds, so a
# target that no longer builds or fails at once is seen.
#   tools/check_fuzz.sh [repo root]   (FUZZ_SECONDS, default 10; FUZZ_JOBS, default: cores)
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
seconds="${FUZZ_SECONDS:-10}"
jobs="${FUZZ_JOBS:-$(nproc)}"
build="$root/build-fuzz"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER=clang -DZORV_FUZZ=ON -DZORV_TESTS=OFF "${launcher[@]}" >/dev/null
targets=$(sed -n 's/^zorv_fuzz_target(\([a-z0-9_]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target zorv_fuzz_seeds $targets

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/fuzz/zorv_fuzz_seeds" "$work/seeds" >/dev/null
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in $targets; do
    corpus="$work/corpus/$t"
    mkdir -p "$corpus"
    args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -artifact_prefix="$work/$t-")
    [ -f "$root/fuzz/${t#fuzz_}.dict" ] && args+=(-dict="$root/fuzz/${t#fuzz_}.dict")
    seeds=()
    [ -d "$work/seeds/$t" ] && seeds=("$work/seeds/$t")
    if "$build/fuzz/$t" "${args[@]}" "$corpus" "${seeds[@]}" >"$work/$t.log" 2>&1; then
        echo "$t: $(grep -o 'Done [0-9]* runs' "$work/$t.log" | tail -1 || true)"
    else
        echo "$t: FAILED"
        tail -n 40 "$work/$t.log"
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz targets that failed: ${failed[*]}"
    exit 1
fi
