#!/usr/bin/env bash
# The importer stage alone (`make importers`; `make test` runs it among its slow tests): installs
# GnuCash, skrooge, KMyMoney and HomeBank where missing (scripts/importers/install.sh), then runs
# the build's ImporterStageTest and ModelImporters: the QIF file of every fixture set of
# testing/importers/ (and of the samples) is imported with each program's own importer
# (scripts/importers/import-qif.sh: KMyMoney and HomeBank driven on a virtual X server), and every
# account must show the balance and splits that the report predicts for that program; written
# with --balances mym, GnuCash, KMyMoney and HomeBank must show MYM's balances.
#
#   stage.sh [BUILD]    the build folder (default build), already built
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

start=$SECONDS
bash scripts/importers/install.sh
installed=$SECONDS
echo "== importers: GnuCash $(dpkg-query -W -f='${Version}' gnucash)," \
  "skrooge $(dpkg-query -W -f='${Version}' skrooge)," \
  "KMyMoney $(dpkg-query -W -f='${Version}' kmymoney)," \
  "HomeBank $(dpkg-query -W -f='${Version}' homebank) ($((installed - start)) s to install)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R "ImporterStageTest|ModelImporters"
echo "== importers: done in $((SECONDS - start)) s"
