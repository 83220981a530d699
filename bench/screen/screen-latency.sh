#!/usr/bin/env bash
# What a person waits for in the real program under a real X server: each key typed through
# the server (XTEST) and timed to the last screen update it causes (the server's Damage
# reports), with the program's CPU per key; and the program's start with and without a
# large document. Builds nothing: run after ./scripts/build.sh.
#
#   bench/screen/screen-latency.sh [--wm] [--cycles N] [--only NAME]
#
# --wm runs openbox too; --only runs one case (see the list at the end). Uses an Xvfb display
# of its own (PM_LATENCY_DISPLAY, default 97) and a folder of its own for the program's files.
# PM_PROGRAM times another build of the program (an older one, to compare) on the same
# documents and with the same tools.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${PM_BUILD_DIR:-$root/build}
cycles=30
wm=0
only=
while [ $# -gt 0 ]; do
  case $1 in
    --wm) wm=1 ;;
    --cycles) cycles=$2; shift ;;
    --only) only=$2; shift ;;
    *) echo "usage: $0 [--wm] [--cycles N] [--only NAME]" >&2; exit 2 ;;
  esac
  shift
done
program_bin=${PM_PROGRAM:-$build/pmtessary}
for tool in "$program_bin" "$build/screen_latency" "$build/bench_outline" "$build/bench_lists"; do
  [ -x "$tool" ] || { echo "$0: $tool is missing: build first" >&2; exit 1; }
done

work=$(mktemp -d)
export DISPLAY=:${PM_LATENCY_DISPLAY:-97}
export TMPDIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
program=
cleanup() {
  [ -n "$program" ] && kill -9 "$program" 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  # Waited for, so that a next run can take the display at once.
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
kill -0 "$xvfb_pid" 2>/dev/null || { echo "$0: Xvfb could not start on $DISPLAY (in use?)" >&2; exit 1; }
if [ "$wm" = 1 ]; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi

flat=$("$build/bench_outline" --make flat 100000 2>/dev/null)
books=$("$build/bench_outline" --make books 100000 2>/dev/null)
addresses=$("$build/bench_lists" --make 0 100000 2>/dev/null)
todos=$("$build/bench_lists" --make 1 100000 2>/dev/null)

# The program on a copy of the document, its main window focused; then the set-up keys.
start() {
  cp "$1" "$work/doc.TSY"
  rm -f "$work/.doc.TSY.lock"
  "$program_bin" "$work/doc.TSY" >"$work/program.log" 2>&1 &
  program=$!
  local win=
  for _ in $(seq 100); do
    win=$(xdotool search --pid "$program" --name "PM Tessary" 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "$0: the program showed no window:" >&2; cat "$work/program.log" >&2; exit 1; }
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  sleep 0.5
  shift
  for k in "$@"; do xdotool key "$k"; sleep 0.3; done
  # PM_LATENCY_SHOTS=FOLDER keeps a screenshot of each case after its set-up.
  if [ -n "${PM_LATENCY_SHOTS:-}" ]; then import -window root "$PM_LATENCY_SHOTS/$name.png"; fi
}

# Ended without a question; its recovery copy goes too, so that the next start asks none.
stop() {
  kill -9 "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
  rm -rf "$XDG_STATE_HOME/pmtessary"
}

# NAME DOCUMENT "SET-UP KEYS" KEYS...: the keys of one cycle, each reported.
case_keys() {
  local name=$1 doc=$2 setup=$3
  shift 3
  [ -n "$only" ] && [ "$only" != "$name" ] && return
  echo "== $name"
  # shellcheck disable=SC2086
  start "$doc" $setup
  "$build/screen_latency" --pid "$program" --cycles "$cycles" "$@"
  stop
}

case_start() {
  [ -n "$only" ] && [ "$only" != "$1" ] && return
  echo "== $1 (without a document, then with it)"
  rm -f "$work/.doc.TSY.lock"
  "$build/screen_latency" --start --quiet 300 --cycles "$((cycles < 10 ? cycles : 10))" -- "$program_bin"
  cp "$2" "$work/doc.TSY"
  "$build/screen_latency" --start --quiet 300 --cycles "$((cycles < 10 ? cycles : 10))" -- "$program_bin" "$work/doc.TSY"
}

# The outline of 100,000 pages under the root: Add (Alt+P), Undo, Redo; a new page deleted
# (End goes to it); cut and pasted back; the root collapsed and expanded. Books: a page
# added in the first book, taken back and brought back.
case_keys flat-add "$flat" "" alt+p ctrl+z ctrl+y ctrl+z
case_keys flat-delete "$flat" "" alt+p End Delete Home
case_keys flat-cut-paste "$flat" "" alt+p End shift+Delete Home shift+Insert ctrl+z
case_keys flat-expand "$flat" "Home" Left Right
case_keys books-add "$books" "Down Right" alt+p ctrl+z ctrl+y ctrl+z
# A 100,000-row table: its view opened from the outline (Down, Enter), the last row current;
# Add (Ctrl+A, which opens the new row's edit, closed by Escape) and Delete (Ctrl+D).
case_keys address-add-delete "$addresses" "Down Return ctrl+End" ctrl+a Escape ctrl+d
case_keys todo-add-delete "$todos" "Down Return ctrl+End" ctrl+a Escape ctrl+d
case_start flat-open "$flat"
case_start books-open "$books"
