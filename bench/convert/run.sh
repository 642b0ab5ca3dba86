#!/usr/bin/env bash
# Times pellucor-convert end to end against cp on generated inputs, and its processor time side by
# side with the build before the check (commit 7e569d6), which it builds once from the
# repository's history into BUILD_DIR/kept-7e569d6 (Release, the command line only). Without that
# history (a copy of the tree that is no clone) the comparison uses the figure kept in
# convert_bench's notes.
# Usage: bench/convert/run.sh BUILD_DIR [benchmark options...]
set -euo pipefail
build="${1:?usage: bench/convert/run.sh BUILD_DIR [benchmark options...]}"
shift
root="$(cd "$(dirname "$0")/../.." && pwd)"
kept=7e569d6
kept_dir="$build/kept-$kept"
against=()
if git -C "$root" cat-file -e "$kept^{commit}" 2>/dev/null; then
  if [[ ! -x "$kept_dir/build/cli/pellucor-convert" ]]; then
    echo "building $kept's pellucor-convert in $kept_dir (once)"
    rm -rf "$kept_dir"
    mkdir -p "$kept_dir/src"
    git -C "$root" archive "$kept" | tar -x -C "$kept_dir/src"
    cmake -S "$kept_dir/src" -B "$kept_dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPELLUCOR_WERROR=OFF -DPELLUCOR_DESKTOP=OFF -DPELLUCOR_BENCH=OFF >/dev/null
    cmake --build "$kept_dir/build" --target pellucor-convert >/dev/null
  fi
  against=(--against "$kept_dir/build/cli/pellucor-convert")
else
  echo "run.sh: commit $kept is not in this copy of the repository; the processor time is" \
    "compared with the figure kept in convert_bench's notes" >&2
fi
"$build/bench/convert/convert_bench" "$build/cli/pellucor-convert" "${against[@]}" "$@"
