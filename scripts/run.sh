#!/usr/bin/env bash
# make run: converts the sample exports until the desktop program exists.
set -euo pipefail
echo "Nothing to run yet." >&2
