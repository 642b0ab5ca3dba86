#!/usr/bin/env bash
# Peak memory of pellucor-convert at the size limit, for every output, against the goal of 4 times
# the input: generates a register, an account list and a register of transfers to an account
# without a register, of about 255 MiB each, into a temporary folder (about 1.7 GB there while it
# runs, removed at the end) and measures each conversion.
# Usage: bench/limit/run.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: bench/limit/run.sh BUILD_DIR}"
folder="$(mktemp -d "${TMPDIR:-/tmp}/pellucor-limit-XXXXXX")"
trap 'rm -rf "$folder"' EXIT
"$build/bench/limit/limit_bench" "$build/cli/pellucor-convert" "$folder"
