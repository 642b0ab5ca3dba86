#!/usr/bin/env bash
# pellucor-convert's bash completion: it offers every option that --help lists and no other, for
# each option with fixed values only values that the program takes, and files where files go.
#
# Usage: completion_test.sh COMPLETION_FILE PELLUCOR_CONVERT SAMPLES_DIR
set -euo pipefail

completion="$1"
convert="$2"
samples="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# compopt works only while bash completes a line; here the options it sets do not matter.
compopt() { :; }
# shellcheck source=packaging/pellucor-convert.bash
source "$completion"

# What the completion offers for the words given, the last one being completed, sorted, one line.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _pellucor_convert
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

expect() {
  local want="$1"
  shift
  local got
  got="$(offered "$@")"
  if [ "$got" != "$want" ]; then
    echo "FAILED: completing '$*' offers '$got', not '$want'"
    failed=1
  fi
}

# Every option of --help, as the lines that start with one list them.
help_options="$("$convert" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '-{1,2}[a-z-]+' |
  sort | paste -sd ' ')"
expect "$help_options" pellucor-convert -
expect "--register --report --report-format" pellucor-convert --re

# The values of the options that take fixed ones, however the value is joined: bash's own word
# breaks make "--for=ho" three words, of which "ho" is replaced; without "=" among them the one
# word "--for=ho" is.
expect "generic gnucash homebank kmymoney skrooge" pellucor-convert --for ''
expect "homebank" pellucor-convert --for = ho
expect "generic gnucash homebank kmymoney skrooge" pellucor-convert --for =
expect "--for=homebank" pellucor-convert --for=ho
expect "--report-format=json --report-format=text" pellucor-convert --report-format=
expect "beancount hledger qif" pellucor-convert samples --format ''
expect "json text" pellucor-convert --report-format ''
expect "mym" pellucor-convert --balances ''
expect "CP850" pellucor-convert -e CP8

# Each value offered is one the program takes, and a value it does not take fails as a usage
# error, so these runs tell the two apart.
run() {
  local want="$1"
  shift
  local status=0
  "$convert" -q "$@" >/dev/null 2>&1 || status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAILED: pellucor-convert $* exits $status, not $want"
    failed=1
  fi
}
for value in $(offered pellucor-convert --for ''); do
  run 0 --for "$value" --check "$samples"
done
for value in $(offered pellucor-convert --format ''); do
  run 0 --format "$value" "$samples" -o "$work/out"
done
for value in $(offered pellucor-convert --report-format ''); do
  run 0 --report-format "$value" --report "$work/report" --check "$samples"
done
for value in $(offered pellucor-convert --balances ''); do
  run 0 --balances "$value" "$samples" -o "$work/out"
done
for value in $(offered pellucor-convert -e ''); do
  run 0 -e "$value" --check "$samples"
done
run 2 --for nosuch --check "$samples"
run 2 --format nosuch "$samples" -o "$work/out"

# Files and folders: the exports, a register after its account, the output, any word after "--";
# nothing for the account's name itself.
mkdir "$work/exports"
touch "$work/exports/accounts.csv" "$work/exports/wallet.csv" "$work/-quiet.csv"
cd "$work"
expect "exports" pellucor-convert ex
expect "exports/accounts.csv exports/wallet.csv" pellucor-convert exports/
expect "exports/wallet.csv" pellucor-convert exports/accounts.csv -r Wallet exports/w
expect "" pellucor-convert exports/accounts.csv -r ''
expect "exports" pellucor-convert exports/accounts.csv -o ex
expect "exports" pellucor-convert --report ex
expect "exports" pellucor-convert --output = ex
expect "--output=exports" pellucor-convert --output=ex
expect "-quiet.csv" pellucor-convert -- -q

exit "$failed"
