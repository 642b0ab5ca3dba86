#!/usr/bin/env bash
# The window that forgives and takes a whole export, driven by a person's keys: real X key events
# (XTEST, through xdotool) on a virtual X server (Xvfb) with no window manager.
#
# - A file that is not an account list is asked about, and No (the default) leaves Load MYM
#   Accounts offered: it opens its dialog again.
# - A misspelt name is said in the file dialog, which stays open.
# - Files > Load Every Register of the List's Folder places the registers by their first lines
#   and tells it in one box; Files > Save Report writes what pellucor-convert --report writes.
# - During a long load the closed file dialog's image does not stay on the screen: the middle of
#   the screen, where the dialog was, shows the main window's background while the load runs.
# - The review of that register (Files > Review Accounts) goes through its 65,535 entries with the
#   keys: End, Home and Page Down reach the last line, the first and the ones below.
#
# Usage: real_whole_export_test.sh PELLUCOR PELLUCOR_CONVERT SAMPLES_DIR
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or xclip is missing or no X server
# starts.
set -euo pipefail

pellucor="$(realpath "$1")"
convert="$(realpath "$2")"
samples="$(realpath "$3")"

# shellcheck source=shell/tests/real_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/real_session.sh"
need_tools Xvfb xdotool import xclip
start_session 111
mkdir -p "$home/big"
printf '!Option:AutoSwitch\r\n!Account\r\nNCash\r\n' >"$home/data/notes.txt"
# A register long enough that its load takes a while: the largest MYM writes.
awk 'BEGIN {
  printf "\"Rainy Day Savings\",\"Register\"\r\n\"Num\",\"Date\"\r\n"
  for (i = 0; i < 65535; i++) {
    printf "\"\",\"12/01/97\",\"Payee %d\",\"R\",\"\",\"1.00\",\"\",\r\n,\"1.00\",\"Interest\",\"I\"\r\n", i
  }
}' >"$home/big/rainy.csv"

start_program

# A QIF file chosen as the account list: asked about; Enter answers No, the default.
keys Tab Tab Return
wait_for "Open MYM File"
type_text "~/data/notes.txt"
keys Return
wait_for "MYM Account List"
keys Return
wait_gone "MYM Account List"

# Load MYM Accounts is still offered. A misspelt name is said in the dialog, which stays.
keys Tab Tab Return
wait_for "Open MYM File"
type_text "~/data/acounts.csv"
keys Return
sleep 0.5
visible "Open MYM File" || fail "the dialog closed on a misspelt name"
keys ctrl+a
type_text "~/data/accounts.csv"
keys Return
wait_gone "Open MYM File"

# Every register of the list's folder, from the menu: Alt+F, then E.
keys alt+f
keys e
wait_for "MYM Registers"
keys Return
wait_gone "MYM Registers"

# The whole report, from the menu: Alt+F, then S.
saved_report_is_converts "the report saved from the window differs from pellucor-convert's"

# A long load: Rainy Day Savings (two lines up from Wallet, loaded last), its large register.
keys Up Up Tab Tab Return
wait_for "Open MYM Transaction File"
type_text "~/big/rainy.csv"
xdotool key Return
sleep 0.25
pixel="$(import -window root -crop 1x1+640+512 txt:- | tail -n 1)"
case "$pixel" in
  *"srgb(233,242,250)"* | *"#E9F2FA"*) ;;
  *) fail "the middle of the screen shows $pixel during the load, not the window's background" ;;
esac
sleep 3

# The review of the large register, with the keys alone (Alt+F, V): Rainy Day Savings is the
# second account (Home, Down); Tab to its entries, End reaches the last of them and Home the first
# again, each line copied with Ctrl+C as the list shows it; Page Down scrolls on; Escape closes.
keys alt+f
keys v
wait_for "Review Accounts"
keys Home Down Tab End
keys ctrl+c
last="$(xclip -o -selection clipboard)" || fail "Ctrl+C in the review's entries copied nothing"
case "$last" in
  *"Payee 65534 "*) ;;
  *) fail "End in the review's entries did not reach the last entry: '$last'" ;;
esac
keys Home
keys ctrl+c
first="$(xclip -o -selection clipboard)"
case "$first" in
  *"Payee 0 "*) ;;
  *) fail "Home in the review's entries did not reach the first entry: '$first'" ;;
esac
keys Next Next Next
keys ctrl+c
[ "$(xclip -o -selection clipboard)" != "$first" ] || fail "Page Down did not scroll the entries"
keys Escape
wait_gone "Review Accounts"

quit_with_f3
echo "PASSED: a refused list, a misspelt name, the folder's registers, the report, a long load and its review"
