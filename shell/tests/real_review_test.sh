#!/usr/bin/env bash
# Correcting mistakes and reviewing the accounts, driven by a person's keys alone: real X key
# events (XTEST, through xdotool) on a virtual X server (Xvfb) with no window manager.
#
# - A QIF file (notes.txt) taken as the account list after "load it anyway?" (Shift+Tab moves
#   from No, the default, to Yes) is put away by Files > Start Over (Alt+F, O; Yes), and Load MYM
#   Accounts works again.
# - The account list chosen as a register is asked about; Enter answers No, the default.
# - Wallet's register put into Household Checking (Tab to No: the selected account) is taken out
#   by Files > Remove Register (Alt+F, R; Yes); every register of the folder then goes where its first
#   line says, and the QIF file exported is the one pellucor-convert writes for a clean run.
# - With GnuCash and MYM's balances chosen (Alt+O, C; Alt+O, B), Files > Review Accounts (Alt+F,
#   V) opens with the keys: each account's line, copied with Ctrl+C (read back with xclip), holds
#   the figures of pellucor-convert --for gnucash --balances mym's JSON report; the arrow keys
#   move in the accounts, Tab to the entries and to Save as Report, which saves what
#   pellucor-convert --for gnucash --balances mym --report writes; Escape closes the review.
#
# Usage: real_review_test.sh PELLUCOR PELLUCOR_CONVERT SAMPLES_DIR
# Exit 77 (skipped) when Xvfb, xdotool, xclip or jq is missing or no X server starts.
set -euo pipefail

pellucor="$(realpath "$1")"
convert="$(realpath "$2")"
samples="$(realpath "$3")"

# shellcheck source=shell/tests/real_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/real_session.sh"
need_tools Xvfb xdotool xclip jq
start_session 113
printf '!Option:AutoSwitch\r\n!Account\r\nNCash\r\nTCash\r\n^\r\n' >"$home/notes.txt"

start_program

# A QIF file taken as the account list: asked about; Shift+Tab, Enter answers Yes.
keys Tab Tab Return
wait_for "Open MYM File"
type_text "~/notes.txt"
keys Return
wait_for "MYM Account List"
keys shift+Tab Return
wait_gone "MYM Account List"
# Its lines are no accounts': a box (titled Pellucor, as the window) lists what the reader
# noticed; Enter closes it.
sleep 1
keys Return

# Start Over: asked about (something is loaded); Yes. Load MYM Accounts works again.
keys alt+f
keys o
wait_for "Start Over"
keys shift+Tab Return
wait_gone "Start Over"
keys Tab Tab Return
wait_for "Open MYM File"
type_text "~/data/accounts.csv"
keys Return
wait_gone "Open MYM File"

# Household Checking (Down, Up), Load MYM Transactions: the account list is no register; Enter
# answers No, the default, and nothing is loaded (Load MYM Transactions stays offered).
keys Down Up Tab Tab Return
wait_for "Open MYM Transaction File"
type_text "accounts.csv"
keys Return
wait_for "MYM Registers"
keys Return
wait_gone "MYM Registers"

# Wallet's register for Household Checking: Tab to No, Enter loads it there all the same.
keys Down Up Tab Tab Return
wait_for "Open MYM Transaction File"
type_text "wallet.csv"
keys Return
wait_for "MYM Registers"
keys Tab Return
wait_gone "MYM Registers"

# Remove Register (Alt+F, R), Yes; then every register of the folder (Alt+F, E), and its box.
keys alt+f
keys r
wait_for "Remove Register"
keys shift+Tab Return
wait_gone "Remove Register"
keys alt+f
keys e
wait_for "MYM Registers"
keys Return
wait_gone "MYM Registers"

# Export: Tab past the register list and View to Export to QIF; "~/out" becomes ~/out.qif.
keys Tab Tab Tab Return
wait_for "Select QIF Export File"
type_text "~/out"
keys Return
wait_for "QIF Export Results"
keys Return
wait_gone "QIF Export Results"
"$convert" "$home/data/accounts.csv" \
  -r "Household Checking" "$home/data/household-checking.csv" \
  -r "Gold Card" "$home/data/gold-card.csv" \
  -r Wallet "$home/data/wallet.csv" -o "$work/expected.qif" 2>"$work/convert.log"
cmp "$work/expected.qif" "$home/out.qif" ||
  fail "after Remove Register and the right register, the QIF differs from a clean run's"

# GnuCash and MYM's balances, then the review, with the keys alone.
keys alt+o
keys c
keys alt+o
keys b
keys alt+f
keys v
wait_for "Review Accounts"
# Each account's line, copied with Ctrl+C from the top down: its figures are the JSON report's.
keys Home
: >"$work/review-rows.txt"
for _ in 1 2 3 4 5 6; do
  keys ctrl+c
  xclip -o -selection clipboard >>"$work/review-rows.txt" || fail "Ctrl+C put no line on the clipboard"
  echo >>"$work/review-rows.txt"
  keys Down
done
(cd "$home/data" && "$convert" accounts.csv household-checking.csv gold-card.csv wallet.csv \
  --for gnucash --balances mym -o "$work/gnucash.qif" --report "$work/report.json" \
  --report-format json 2>/dev/null)
# name|MYM's balance|entries|what GnuCash shows|splits, amounts without thousands separators.
review_figures() {
  awk 'function trimmed(s) { gsub(/^ +| +$/, "", s); gsub(/,/, "", s); return s }
    { print trimmed(substr($0, 1, 24)) "|" trimmed(substr($0, 25, 14)) "|" trimmed(substr($0, 39, 8)) "|" \
        trimmed(substr($0, 47, 16)) "|" trimmed(substr($0, 63, 8)) "|" \
        trimmed(substr($0, 71)) }' "$1"
}
json_figures() {
  jq -r '.accounts[] | [.name, (.mym.balance // ""), ((.mym.entries // "") | tostring),
    (if .shows.state == "figure" then .shows.balance elif .shows.state == "absent" then "does not appear"
     elif .shows.state == "unpredicted" then "not predicted" elif .shows.state == "varies" then "by program"
     else .shows.state end),
    ((.shows.splits // "") | tostring),
    (if .created then "created" elif .arrives then "yes" else "differs" end)] | join("|")' "$1"
}
[ "$(json_figures "$work/report.json" | wc -l)" -eq 6 ] || fail "the JSON report does not list the samples' six accounts"
[ "$(review_figures "$work/review-rows.txt")" = "$(json_figures "$work/report.json")" ] ||
  fail "the review's figures differ from pellucor-convert --for gnucash --balances mym's JSON report:
$(diff <(review_figures "$work/review-rows.txt") <(json_figures "$work/report.json"))"

keys Home Tab Down Down Tab Return
wait_for "Save Report"
type_text "~/review"
keys Return
wait_for "Report"
keys Return
wait_gone "Report"
visible "Review Accounts" || fail "the review closed when its report was saved"
keys Escape
wait_gone "Review Accounts"
(cd "$home/data" && "$convert" accounts.csv household-checking.csv gold-card.csv wallet.csv \
  --for gnucash --balances mym -o "$work/gnucash.qif" --report - >"$work/expected-report.txt" \
  2>/dev/null)
words() { tr -s ' \n' '  ' <"$1"; }
[ "$(words "$work/expected-report.txt")" = "$(words "$home/review.txt")" ] ||
  fail "the review's Save as Report differs from pellucor-convert --for gnucash --balances mym"

quit_with_f3
echo "PASSED: Start Over, the register question, Remove Register and the review, with keys only"
