#!/usr/bin/env bash
# make screenshot: builds the screenshot tool, runs the desktop program under a virtual X display,
# loads the sample account list and registers through its buttons and file dialogs, and saves the
# main window as docs/main-window.png.
#
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build)
# Installs Xvfb and ImageMagick when they are missing (as root or through sudo).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
out="$root/docs/main-window.png"

missing=()
command -v Xvfb >/dev/null 2>&1 || missing+=(xvfb)
command -v convert >/dev/null 2>&1 || missing+=(imagemagick)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target pellucor-screenshot

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
if ! start_xvfb 90 1280x800x24 "$work/xvfb.log"; then
  cat "$work/xvfb.log" >&2
  exit 1
fi

mkdir -m 700 "$work/runtime"
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
  "$build/shell/pellucor-screenshot" "$root/samples" "$work/main-window.ppm"
mkdir -p "$(dirname "$out")"
convert "$work/main-window.ppm" -strip "png:$out"
echo "Wrote $out"
