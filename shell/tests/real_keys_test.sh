#!/usr/bin/env bash
# The desktop program driven by a person's keys alone: real X key events (XTEST, through xdotool)
# on a virtual X server (Xvfb) with no window manager. It loads the account list and three
# registers through the file dialogs and exports; the QIF file must be the command-line
# converter's, and the program must end with exit code 0.
#
# What the keys rely on: the accounts list has the focus at the start and after every dialog and
# box; Enter presses the focused button; the file dialog's pattern is selected, so typing replaces
# it; a leading ~ is the home folder; a dialog opens in the folder used last; a name without an
# extension gets .qif; an existing file is replaced only after Yes (No is the default).
#
# Usage: real_keys_test.sh PELLUCOR PELLUCOR_CONVERT SAMPLES_DIR
# Exit 77 (skipped) when Xvfb or xdotool is missing or no X server starts.
set -euo pipefail

pellucor="$(realpath "$1")"
convert="$(realpath "$2")"
samples="$(realpath "$3")"

# shellcheck source=shell/tests/real_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/real_session.sh"
need_tools Xvfb xdotool
start_session 110

# Home holds the exports; the program starts in an empty folder of its own.
printf 'an older file\r\n' >"$home/out.qif"

start_program

# The accounts list has the focus: Tab, Tab reaches Load MYM Accounts; Enter presses it.
keys Tab Tab Return
wait_for "Open MYM File"
type_text "~/data/accounts.csv"
keys Return
wait_gone "Open MYM File"

# Household Checking, the first line: Down, Up selects it whether or not the list has made it
# its current line yet. Tab, Tab reaches Load MYM Transactions. The dialog opens in ~/data, the
# folder used last, so the name alone will do.
keys Down Up Tab Tab Return
wait_for "Open MYM Transaction File"
type_text "household-checking.csv"
keys Return
wait_gone "Open MYM Transaction File"

# Gold Card, two lines down: the arrow keys work right after the dialog.
keys Down Down Tab Tab Return
wait_for "Open MYM Transaction File"
type_text "gold-card.csv"
keys Return
wait_gone "Open MYM Transaction File"

keys Down Tab Tab Return
wait_for "Open MYM Transaction File"
type_text "wallet.csv"
keys Return
wait_gone "Open MYM Transaction File"

# Export: Tab past the register list and View to Export to QIF. "~/out" becomes ~/out.qif,
# which exists: Enter answers the question with its default, No, and the dialog comes again.
keys Tab Tab Tab Return
wait_for "Select QIF Export File"
type_text "~/out"
keys Return
wait_for "QIF Export Results"
keys Return
wait_for "Select QIF Export File"
[ "$(cat "$home/out.qif")" = $'an older file\r' ] || fail "out.qif was replaced after No"
type_text "~/out"
keys Return
wait_for "QIF Export Results"
# Shift+Tab moves from No to Yes; Enter presses it. Then the completion box; Enter closes it.
keys shift+Tab Return
wait_gone "Select QIF Export File"
sleep 0.5
keys Return
sleep 0.5

quit_with_f3

"$convert" "$home/data/accounts.csv" \
  -r "Household Checking" "$home/data/household-checking.csv" \
  -r "Gold Card" "$home/data/gold-card.csv" \
  -r Wallet "$home/data/wallet.csv" -o "$work/expected.qif" 2>"$work/convert.log"
cmp "$work/expected.qif" "$home/out.qif" || fail "the QIF written through the keys differs from the converter's"
echo "PASSED: loaded, exported and quit with keys only"
