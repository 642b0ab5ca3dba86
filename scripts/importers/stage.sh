#!/usr/bin/env bash
# The importer stage of `make test`: installs GnuCash and skrooge where missing
# (scripts/importers/install.sh), then runs the tests labelled "importers" of the build: the QIF
# file of every fixture set of testing/importers/ is imported with each program's own importer,
# without a display (scripts/importers/import-qif.sh), and every account must show the balance
# and splits that the report predicts for that program.
#
#   stage.sh [BUILD]    the build folder (default build), already built
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

start=$SECONDS
bash scripts/importers/install.sh
installed=$SECONDS
echo "== importers: GnuCash $(dpkg-query -W -f='${Version}' gnucash)," \
  "skrooge $(dpkg-query -W -f='${Version}' skrooge) ($((installed - start)) s to install)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L importers
echo "== importers: done in $((SECONDS - start)) s"
