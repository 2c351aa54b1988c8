#!/usr/bin/env bash
# Installs what is missing, builds with the address and undefined-behaviour
# sanitizers and runs every test.  Usage: bash setup/test.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-test}"
bash "$root/setup/install.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE=ON -DZORV_TESTS=ON
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
