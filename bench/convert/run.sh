#!/usr/bin/env bash
# Times pellucor-convert end to end against cp on generated inputs.
# Usage: bench/convert/run.sh BUILD_DIR [benchmark options...]
set -euo pipefail
build="${1:?usage: bench/convert/run.sh BUILD_DIR [benchmark options...]}"
shift
"$build/bench/convert/convert_bench" "$build/cli/pellucor-convert" "$@"
