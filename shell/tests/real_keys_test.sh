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

skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (scripts/install-deps.sh installs it)"
command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed (scripts/install-deps.sh installs it)"

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
start_xvfb 110 1280x1024x24 "$work/xvfb.log" ||
  skip "no X server could be started: $(tail -n 3 "$work/xvfb.log")"

# Home holds the exports; the program starts in an empty folder of its own.
home="$work/home"
mkdir -p "$home/data" "$work/start" "$work/runtime"
chmod 700 "$work/runtime"
cp "$samples"/*.csv "$home/data/"
printf 'an older file\r\n' >"$home/out.qif"

fail() {
  echo "FAILED: $*" >&2
  xdotool search --name '.' getwindowname %@ 2>/dev/null | sed 's/^/  window: /' >&2 || true
  sed 's/^/  program: /' "$work/program.log" >&2 || true
  exit 1
}

# Waits until a window with exactly this title is shown, 30 s at most (a loaded machine or a
# sanitizer build can take more than 10 s to show the first window). It never gives a window the
# focus: the program has to do that itself.
wait_for() {
  local title="$1"
  for _ in $(seq 300); do
    if xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  fail "no window '$title' appeared"
}
wait_gone() {
  local title="$1"
  for _ in $(seq 300); do
    if ! xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  fail "window '$title' stayed open"
}
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.2; }

(cd "$work/start" && HOME="$home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  exec "$pellucor") >"$work/program.log" 2>&1 &
program_pid=$!
wait_for Pellucor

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

keys F3
for _ in $(seq 300); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
  fail "F3 did not end the program"
fi
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status: $(cat "$work/program.log")"

"$convert" "$home/data/accounts.csv" \
  -r "Household Checking" "$home/data/household-checking.csv" \
  -r "Gold Card" "$home/data/gold-card.csv" \
  -r Wallet "$home/data/wallet.csv" -o "$work/expected.qif" 2>"$work/convert.log"
cmp "$work/expected.qif" "$home/out.qif" || fail "the QIF written through the keys differs from the converter's"
echo "PASSED: loaded, exported and quit with keys only"
