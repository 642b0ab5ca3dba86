#!/usr/bin/env bash
# make run: starts the desktop program. On a machine with no display it says so, shows the
# pellucor-convert command that does the same conversion of the samples, and runs it.
#
# Usage: scripts/run.sh [BUILD_DIR]   (default: build, in the project's folder)
set -euo pipefail

# The build folder is taken from the project's folder, where the command below is run too.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build}"
program="$build/shell/pellucor"
convert="$build/cli/pellucor-convert"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$program" ]; then
  exec "$program"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty), so the window cannot open."
else
  echo "The desktop program was not built (no Qt?)."
fi
# The one-step command: the folder holds the account list and the registers, each of which names
# its account in its first line.
out="$build/samples.qif"
echo "The same conversion of the samples on the command line:"
echo
echo "  $convert samples -o $out"
echo
"$convert" samples -o "$out"
echo "Wrote $out"
