#!/usr/bin/env bash
# Builds and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
cd "${PM_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
