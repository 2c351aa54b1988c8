#!/usr/bin/env bash
# Installs what is missing (both package sets), builds with the address and
# undefined-behaviour sanitizers and runs every test; then lists the skipped
# tests with their reasons.  Usage: bash setup/test.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup/progress.sh
source "$root/setup/progress.sh"
build="${1:-$root/build-test}"
bash "$root/setup/install.sh" --tests
zorv_runtime_dir
trap zorv_cleanup_runtime_dir EXIT

# Line tables are all the sanitizers' reports need: full debug information
# costs a tenth of the build and most of each link.
zorv_phase "configuring $build (Debug, sanitizers, tests)"
zorv_logged "$zorv_logs/test-configure.log" \
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DZORV_SANITIZE=ON -DZORV_TESTS=ON
zorv_done

zorv_phase "building the library, Grovik and the tests on $(nproc) cores"
zorv_build_progress "$zorv_logs/test-build.log" cmake --build "$build" -j "$(nproc)"
zorv_done

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "running the tests on $(nproc) cores:"
status=0
(cd "$build" && ctest --output-on-failure -j "$(nproc)") || status=$?

# ctest names the skipped tests; their reasons are in its log of the run.
bash "$root/setup/skipped_tests.sh" "$build/Testing/Temporary/LastTest.log"
exit "$status"
