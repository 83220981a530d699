#!/usr/bin/env bash
# Builds the fuzz harnesses with clang under libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (leaks checked) into build-fuzz/, and runs each for SECONDS
# (default 60), up to PM_FUZZ_JOBS at once (default 6). Each starts from its seeds and
# regression inputs; what it adds stays in build-fuzz/corpus/, and an input that breaks a
# check or trips a sanitizer goes to build-fuzz/findings/<harness>/. Prints executions,
# coverage and findings per harness; exits 1 when anything was found.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
"$root/scripts/deps.sh"
# llvm-14 brings the symbolizer that turns sanitizer reports into file and line.
packages=(clang libclang-rt-14-dev llvm-14)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=${PM_FUZZ_BUILD_DIR:-$root/build-fuzz}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DPM_FUZZ=ON -DPM_BUILD_TESTS=OFF -DPM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${PM_JOBS:-$(nproc)}"

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for f in "$root"/fuzz/harnesses/*.cpp; do harnesses+=("$(basename "$f" .cpp)"); done
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The largest input of each harness. Every structure of the binary formats fits in a few
# kilobytes, and a smaller input runs faster; a help library must hold the program's own;
# inputs that go through the program's windows are slow per byte.
max_len() {
  case "$1" in
    document_reader|transfer_block|mle_text|clipboard_text) echo 4096 ;;
    help_library|help_window) echo 65536 ;;
    *) echo 8192 ;;
  esac
}

run_one() {
  local h=$1
  local corpus=$build/corpus/$h findings=$build/findings/$h log=$build/logs/$h.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings" "$build/logs"
  cp -n "$root"/fuzz/corpus/"$h"/* "$corpus"/ 2>/dev/null || true
  cp -n "$root"/fuzz/regressions/"$h"/* "$corpus"/ 2>/dev/null || true
  "$build/fuzz_$h" "$corpus" -max_total_time="$seconds" -max_len="$(max_len "$h")" -timeout=30 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || true
}

jobs_at_once=${PM_FUZZ_JOBS:-6}
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n || true; done
  echo "fuzzing $h for ${seconds}s"
  run_one "$h" &
done
wait

found=0
printf '\n%-16s %14s %10s %10s %9s  %s\n' harness executions exec/s coverage features findings
for h in "${harnesses[@]}"; do
  log=$build/logs/$h.log
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  rate=$(( ${execs:-0} / seconds ))
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  n=$(find "$build/findings/$h" -type f | wc -l)
  [ "$n" -gt 0 ] && found=1
  printf '%-16s %14s %10s %10s %9s  %s\n' "$h" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$n"
  grep -h '^known fault' "$log" | sed 's/^/    /' | sort -u || true
  grep -h -m1 -E '==FINDING==|ERROR: (Address|Leak)Sanitizer|runtime error' "$log" | sed 's/^/    /' || true
done
exit $found
