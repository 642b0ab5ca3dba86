#!/usr/bin/env bash
# Several registers at once, a register of another account, and a window made larger, driven by a
# person's keys: real X key events (XTEST, through xdotool) on a virtual X server (Xvfb) with no
# window manager; the screen is read back with ImageMagick.
#
# - Two registers chosen at once in the register dialog (Space marks each) are placed by their
#   first lines, and told in one box.
# - A register whose first line names another account than the selected one is asked about, and
#   Enter (Yes, the default) loads it into the account its first line names.
# - The report saved from the window is pellucor-convert's for the whole export, so every register
#   went where its first line says.
# - At the designed size the lists and buttons are in their designed places, and the register
#   list needs a horizontal scroll bar; made larger (xdotool windowsize, as a window manager
#   resizes), the lists grow with the window, the buttons keep their places beside and below
#   them, and the register's whole lines show, with no scroll bar; made the designed size again,
#   every control is back in its designed place.
#
# Usage: real_registers_test.sh PELLUCOR PELLUCOR_CONVERT SAMPLES_DIR
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing or no X server starts.
set -euo pipefail

pellucor="$(realpath "$1")"
convert="$(realpath "$2")"
samples="$(realpath "$3")"

# shellcheck source=shell/tests/real_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/real_session.sh"
need_tools Xvfb xdotool import convert
start_session 112

start_program
frame="$(xdotool search --onlyvisible --name '^Pellucor$' | head -n 1)"

keys Tab Tab Return
wait_for "Open MYM File"
type_text "~/data/accounts.csv"
keys Return
wait_gone "Open MYM File"

# Household Checking selected (Down, Up). In the register dialog, Tab, Tab reaches the files
# (accounts.csv, gold-card.csv, household-checking.csv, wallet.csv); Space marks
# household-checking.csv and wallet.csv, Enter takes both. One box tells where they went.
keys Down Up Tab Tab Return
wait_for "Open MYM Transaction File"
keys Tab Tab Home Down Down space Down space Return
wait_gone "Open MYM Transaction File"
wait_for "MYM Registers"
keys Return
wait_gone "MYM Registers"

# Wallet, placed last, is selected; Up, Up selects Rainy Day Savings. The register of Gold Card
# chosen for it is asked about, and Enter answers Yes, the default: it goes to Gold Card.
keys Up Up Tab Tab Return
wait_for "Open MYM Transaction File"
type_text "gold-card.csv"
keys Return
wait_for "MYM Registers"
keys Return
wait_gone "MYM Registers"

# The whole report, from the menu: Alt+F, then S.
saved_report_is_converts "the registers did not go where their first lines say: the saved report differs from pellucor-convert's"

# The screen, read at points of the client area, in pixels from its lower-left corner as the
# window's layout gives them: "bg" is the window's background, "list" a list's white inside,
# "ctl" anything but the background, "bar" a scroll bar (neither). Gold Card, selected last, has
# lines wider than 300 pixels.
background="E9F2FA"
screen_shows() {
  # The frame's place and size (no window manager: no decorations around it) into X, Y, WIDTH
  # and HEIGHT; its client is all of it below the menu bar.
  eval "$(xdotool getwindowgeometry --shell "$frame" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  import -window root "$work/screen.png"
  local point cx cy want got
  for point in "$@"; do
    read -r cx cy want <<<"${point//,/ }"
    got="$(convert "$work/screen.png" -format "%[hex:p{$((X + cx)),$((Y + HEIGHT - 1 - cy))}]" info:)"
    case "$want" in
      bg) [ "$got" = "$background" ] ;;
      list) [ "$got" = "FFFFFF" ] ;;
      ctl) [ "$got" != "$background" ] ;;
      bar) [ "$got" != "$background" ] && [ "$got" != "FFFFFF" ] ;;
    esac || {
      mismatch="at ($cx, $cy) the screen shows #$got, not $want"
      return 1
    }
  done
}
# The points must show what they should within a few seconds (the window may still be painting).
check_screen() {
  local when="$1"
  shift
  for _ in $(seq 15); do
    screen_shows "$@" && return 0
    sleep 0.2
  done
  fail "$when (a frame of $WIDTH x $HEIGHT): $mismatch"
}

# At the designed size (a client of 920 x 560): the lists at (20, 100) and (590, 100), 300 x 400;
# Load MYM Accounts at (35, 20), Load MYM Transactions at (330, 375), Export to QIF at (640, 20).
designed=(
  22,102,ctl 318,498,ctl 17,300,bg 323,300,bg 170,97,bg 170,502,bg
  592,300,list 888,498,ctl 587,300,bg 893,300,bg 740,106,bar
  37,22,ctl 283,63,ctl 32,42,bg 288,42,bg
  332,377,ctl 578,418,ctl 327,400,bg 583,400,bg
  642,22,ctl 888,63,ctl 637,42,bg 893,42,bg
)
check_screen "at the designed size" "${designed[@]}"
[ "$WIDTH" -eq 920 ] || fail "the window opened $WIDTH pixels wide, not at its designed 920"
designed_width="$WIDTH"
designed_height="$HEIGHT"

# 300 pixels wider and 200 higher: the accounts list takes a third of the width, the register
# list the rest, both all of the height; the buttons keep their places beside and below them.
xdotool windowmove "$frame" 20 20
xdotool windowsize "$frame" $((designed_width + 300)) $((designed_height + 200))
check_screen "made larger" \
  22,102,ctl 418,698,ctl 17,300,bg 423,300,bg 170,97,bg 170,702,bg \
  692,300,list 1188,698,ctl 687,300,bg 1193,300,bg 740,106,list 1100,106,list \
  37,22,ctl 283,63,ctl 32,42,bg 288,42,bg \
  432,577,ctl 678,618,ctl 427,600,bg 683,600,bg \
  742,22,ctl 988,63,ctl 737,42,bg 993,42,bg

# Back to the designed size: every control back in its designed place.
xdotool windowsize "$frame" "$designed_width" "$designed_height"
check_screen "back at the designed size" "${designed[@]}"

quit_with_f3
echo "PASSED: a register of another account, two registers at once, and a window made larger"
