#!/usr/bin/env bash
# make run on a machine without a display: it says so, shows the one-step command that converts
# the samples' folder, runs it, and the file it writes is the one that command writes.
#
# Usage: scripts/run_test.sh BUILD_DIR   (the two programs built in it)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$build/samples.qif"
rm -f "$out"

fail() {
  echo "FAILED: $*"
  sed 's/^/  make run: /' "$work/run.log"
  exit 1
}

env -u DISPLAY -u WAYLAND_DISPLAY bash "$root/scripts/run.sh" "$build" >"$work/run.log" 2>&1 ||
  fail "scripts/run.sh exits $?"
grep -q '^No display' "$work/run.log" || fail "it does not say that there is no display"
grep -qxF "  $build/cli/pellucor-convert samples -o $out" "$work/run.log" ||
  fail "it does not show the one-step command"
(cd "$root" && "$build/cli/pellucor-convert" -q samples -o "$work/expected.qif")
cmp "$work/expected.qif" "$out" || fail "it writes another file than the one-step command"
