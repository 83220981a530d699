#!/usr/bin/env bash
# Builds and runs the whole test suite.
#   scripts/test.sh [ctest arguments]              the normal build in build/
#   scripts/test.sh --sanitize [ctest arguments]   a Debug build in build-sanitize/ under
#       AddressSanitizer and UndefinedBehaviorSanitizer, leaks checked at each program's exit
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" != "--sanitize" ]; then
  "$root/scripts/build.sh"
  cd "${PM_BUILD_DIR:-$root/build}"
  exec ctest --output-on-failure -j"${PM_JOBS:-$(nproc)}" "$@"
fi
shift
"$root/scripts/deps.sh"
build=${PM_SANITIZE_BUILD_DIR:-$root/build-sanitize}
# The deepest documents take about ten times longer under the sanitizers.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPM_SANITIZE=ON -DPM_BUILD_BENCH=OFF \
      -DPM_TEST_TIMEOUT=2400 >/dev/null
cmake --build "$build" -j"${PM_JOBS:-$(nproc)}"
# Leaks of the system's font and message-bus libraries are theirs; the file names them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"${PM_JOBS:-$(nproc)}" "$@"
