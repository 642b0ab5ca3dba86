#!/usr/bin/env bash
# Installs what the importer stage needs, where missing: GnuCash (its QIF importer runs through
# guile), skrooge (skroogeconvert) and sqlite3 (reads what skroogeconvert writes). Debian packages,
# without their recommended extras. Works as root or through sudo, like scripts/install-deps.sh.
set -euo pipefail

PACKAGES=(gnucash guile-3.0 skrooge sqlite3)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing for the importer stage: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "importers/install: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
