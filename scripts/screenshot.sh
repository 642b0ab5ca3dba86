#!/usr/bin/env bash
# make screenshot: builds the screenshot tool, runs the desktop program under a virtual X display,
# loads the sample account list and registers through its buttons and file dialogs, and saves the
# main window as docs/main-window.png, and the review of the accounts (GnuCash chosen) as
# docs/review-window.png.
#
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build)
# Installs Xvfb and ImageMagick when they are missing (as root or through sudo).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
out="$root/docs/main-window.png"
review="$root/docs/review-window.png"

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
trap 'rm -rf "$work"' EXIT

bash "$root/scripts/under_xvfb.sh" 1280x800 \
  "$build/shell/pellucor-screenshot" "$root/samples" "$work/main-window.ppm" "$work/review-window.ppm"
mkdir -p "$(dirname "$out")"
convert "$work/main-window.ppm" -strip "png:$out"
convert "$work/review-window.ppm" -strip "png:$review"
echo "Wrote $out and $review"
