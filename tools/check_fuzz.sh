#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, address and undefined-behaviour
# sanitizers, no tests) and runs each one for a short while on its seeds, so a
# target that no longer builds or fails at once is seen.  The build's own
# output goes to build-logs/, a failing run's end to the terminal.
#   tools/check_fuzz.sh [repo root]   (FUZZ_SECONDS, default 10; FUZZ_JOBS, default: cores)
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
# shellcheck source=setup/progress.sh
source "$root/setup/progress.sh"
seconds="${FUZZ_SECONDS:-10}"
jobs="${FUZZ_JOBS:-$(nproc)}"
build="$root/build-fuzz"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Line tables are all a sanitizer's report needs; full debug information
# would double the time spent linking the targets.
zorv_phase "configuring $build (clang, libFuzzer, sanitizers)"
zorv_logged "$zorv_logs/fuzz-configure.log" \
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
    -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DZORV_FUZZ=ON -DZORV_TESTS=OFF "${launcher[@]}"
zorv_done
mapfile -t targets < <(sed -n 's/^zorv_fuzz_target(\([a-z0-9_]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
zorv_phase "building the ${#targets[@]} fuzz targets on $jobs cores"
zorv_build_progress "$zorv_logs/fuzz-build.log" \
    cmake --build "$build" -j "$jobs" --target zorv_fuzz_seeds "${targets[@]}"
zorv_done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/fuzz/zorv_fuzz_seeds" "$work/seeds" >/dev/null
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One run: its output in $work/T.log, its exit status in $work/T.rc.
run_target() {
    local t=$1 corpus="$work/corpus/$1"
    mkdir -p "$corpus"
    local args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -artifact_prefix="$work/$t-")
    [ -f "$root/fuzz/${t#fuzz_}.dict" ] && args+=(-dict="$root/fuzz/${t#fuzz_}.dict")
    local seeds=()
    [ -d "$work/seeds/$t" ] && seeds=("$work/seeds/$t")
    local rc=0
    "$build/fuzz/$t" "${args[@]}" "$corpus" "${seeds[@]}" >"$work/$t.log" 2>&1 || rc=$?
    echo "$rc" >"$work/$t.rc"
}

# The runs are single-threaded: one per core at a time.
echo "running each fuzz target for ${seconds}s, $jobs at a time:"
running=0
for t in "${targets[@]}"; do
    if ((running >= jobs)); then
        wait -n
        running=$((running - 1))
    fi
    run_target "$t" &
    running=$((running + 1))
done
wait

failed=()
for t in "${targets[@]}"; do
    if [ "$(cat "$work/$t.rc")" = 0 ]; then
        echo "  $t: $(grep -o 'Done [0-9]* runs' "$work/$t.log" | tail -1 || true)"
    else
        echo "  $t: FAILED"
        tail -n 40 "$work/$t.log"
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz targets that failed: ${failed[*]}"
    exit 1
fi
