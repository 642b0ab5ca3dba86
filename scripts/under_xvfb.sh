#!/usr/bin/env bash
# Runs a command on a virtual X server (Xvfb) of its own with one screen of the given size, and
# exits with the command's exit code. For the window on a real X server (its tests, make
# screenshot), at a screen size and scale factor of the caller's choosing (QT_FONT_DPI=144 gives Qt's scale factor 1.5, as Xft.dpi: 144
# does on a desktop).
#
# Usage: under_xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENTS...]
# Exit 77 (skipped) when Xvfb is missing or no X server starts.
set -euo pipefail

# shellcheck source=scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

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

start_xvfb 130 "${size}x24" "$work/xvfb.log" ||
  skip "no X server could be started: $(tail -n 3 "$work/xvfb.log")"

mkdir -m 700 "$work/runtime"
status=0
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$@" || status=$?
exit "$status"
