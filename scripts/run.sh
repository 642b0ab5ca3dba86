#!/usr/bin/env bash
# make run: starts the desktop program. On a machine with no display it says so, shows the
# pellucor-convert command that does the same conversion of the samples, and runs it.
#
# Usage: scripts/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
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
samples="$root/samples"
out="$build/samples.qif"
echo "The same conversion of the samples on the command line:"
echo
echo "  $convert $samples/accounts.csv \\"
echo "    -r \"Household Checking\" $samples/household-checking.csv \\"
echo "    -r \"Gold Card\" $samples/gold-card.csv \\"
echo "    -r Wallet $samples/wallet.csv \\"
echo "    -o $out"
echo
"$convert" "$samples/accounts.csv" \
  -r "Household Checking" "$samples/household-checking.csv" \
  -r "Gold Card" "$samples/gold-card.csv" \
  -r Wallet "$samples/wallet.csv" \
  -o "$out"
echo "Wrote $out"
