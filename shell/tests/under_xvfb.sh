#!/usr/bin/env bash
# Runs a command on a virtual X server (Xvfb) of its own with one screen of the given size, and
# exits with the command's exit code. For tests of the window on a real X server, at a screen size
# and scale factor of their choosing (QT_FONT_DPI=144 gives Qt's scale factor 1.5, as Xft.dpi: 144
# does on a desktop).
#
# Usage: under_xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENTS...]
# Exit 77 (skipped) when Xvfb is missing or no X server starts.
set -euo pipefail

size="$1"
shift

skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (scripts/install-deps.sh installs it)"

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number, and a server on it.
display=130
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X${display}" ] || skip "no X server could be started: $(tail -n 3 "$work/xvfb.log")"

mkdir -m 700 "$work/runtime"
status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$@" || status=$?
exit "$status"
