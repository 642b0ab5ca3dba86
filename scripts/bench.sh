#!/usr/bin/env bash
# make bench: runs every benchmark program of a build folder (bench/*_bench), one after another.
# Usage: scripts/bench.sh BUILD_DIR [benchmark options...]
set -euo pipefail

build="${1:?usage: scripts/bench.sh BUILD_DIR [benchmark options...]}"
shift

shopt -s nullglob
ran=0
for program in "$build"/bench/*_bench; do
  if [[ -f "$program" && -x "$program" ]]; then
    echo "== $(basename "$program")"
    "$program" "$@"
    ran=$((ran + 1))
  fi
done

if [[ $ran -eq 0 ]]; then
  echo "bench.sh: no benchmark programs in $build/bench" >&2
  exit 1
fi
echo "== pellucor-convert end to end"; bash "$(dirname "$0")/../bench/convert/run.sh" "$build" "$@"
echo "== peak memory at the size limit"; bash "$(dirname "$0")/../bench/limit/run.sh" "$build"
