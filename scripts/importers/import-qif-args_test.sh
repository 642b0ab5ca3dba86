#!/usr/bin/env bash
# import-qif.sh takes "--" and any file name after it (one that begins with "-", "--help"), and
# --help as its own option; none of this needs GnuCash or skrooge (an unknown program is named
# once the file has been taken).
set -uo pipefail
script=$(realpath "$(dirname "$0")/import-qif.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '!Type:Bank\n' >./-x.qif
printf '!Type:Bank\n' >./--help
failed=0
expect() {  # expect WHAT EXIT TEXT -- ARGS...: the exit code, and TEXT in what it prints
  local what=$1 code=$2 text=$3
  shift 4
  local out got
  out=$(bash "$script" "$@" 2>&1)
  got=$?
  if [ "$got" != "$code" ] || [[ $out != *"$text"* ]]; then
    echo "FAIL $what: exit $got (expected $code), output: $out"
    failed=1
  fi
}
expect "--help is the usage" 0 "usage:" -- --help
expect "a name beginning with - after --" 2 "unknown program 'nosuch'" -- nosuch -- -x.qif
expect "a file named --help after --" 2 "unknown program 'nosuch'" -- nosuch -- --help
expect "-- before the program" 2 "unknown program 'nosuch'" -- -- nosuch ./-x.qif
expect "an option is no file" 2 "give '--' before a file name" -- nosuch -x.qif
expect "a missing file" 1 "no such file: '-missing.qif'" -- nosuch -- -missing.qif
exit $failed
