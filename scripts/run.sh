#!/usr/bin/env bash
# Builds and starts the organiser; arguments go to the program (a document to open).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "${PM_BUILD_DIR:-$root/build}/pmtessary" "$@"
