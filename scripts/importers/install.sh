#!/usr/bin/env bash
# Installs what the importer stage needs, where missing: GnuCash (its QIF importer runs through
# guile), skrooge (skroogeconvert) and sqlite3 (reads what skroogeconvert writes), KMyMoney and
# HomeBank (driven on a virtual X server: Xvfb, xdotool, and ImageMagick for a picture of the
# screen when an import fails). Debian packages, without their recommended extras, through
# scripts/install-deps.sh (as root or through sudo).
set -euo pipefail
exec bash "$(dirname "$0")/../install-deps.sh" gnucash guile-3.0 skrooge sqlite3 kmymoney homebank \
  xvfb xdotool imagemagick
