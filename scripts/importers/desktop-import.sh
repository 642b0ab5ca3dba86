#!/usr/bin/env bash
# Imports a QIF file with KMyMoney's or HomeBank's own importer, which have no command line of
# their own: the program runs on a virtual X server (Xvfb) of its own, driven through xdotool as a
# person would, and saves its book.
#
#   desktop-import.sh kmymoney FILE.qif BOOK.kmy    File > Import > QIF, then File > Save
#   desktop-import.sh homebank FILE.qif BOOK.xhb    File > Import, "<New account>" for every
#                                                   account of the file, Apply, File > Save As
#
# Run by import-qif.sh, in a home folder of its own (HOME and XDG_* set). Every step waits for the
# window it needs by its title; a window that is not one of those the import goes through, or one
# that does not come within the time allowed, ends the run with exit status 1, the titles of the
# windows shown, and a picture of the screen (in IMPORT_QIF_FAILURES, default
# ${TMPDIR:-/tmp}/import-qif-failures).
set -euo pipefail

program=$1
qif=$2
book=$3
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    # Gone before the next import's server may take its display.
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Seconds each wait allows: a loaded machine takes longer than one would think.
limit=${IMPORT_QIF_WAIT:-120}

# A display of its own. The server's lock file (/tmp/.X<n>-lock) only keeps out servers that share
# this /tmp; one of another /tmp (a container, another sandbox) can hold the display's abstract
# socket all the same, and clients reach that server first. So a display is taken only when
# neither socket is known to the system, and given up for another when the server says that one
# of its sockets or the lock is taken ("already running", "already active").
free_display() {
  local n
  for _ in $(seq 200); do
    n=$((100 + RANDOM % 30000))
    [ -e "/tmp/.X$n-lock" ] && continue
    grep -q -E "[ @]/tmp/\.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    echo "$n"
    return 0
  done
  return 1
}
started=""
for _ in $(seq 10); do
  n=$(free_display) || break
  # -noreset: a server resets when its last client leaves, as the readiness check below does, and a
  # program connecting during the reset finds no display.
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  DISPLAY=":$n"
  export DISPLAY
  # Until it answers a client, bounded by the clock as every wait below.
  ready_until=$((SECONDS + limit))
  while kill -0 "$xvfb_pid" 2>/dev/null && [ "$SECONDS" -lt "$ready_until" ] &&
    ! xdotool getdisplaygeometry >/dev/null 2>&1; do
    sleep 0.1
  done
  # A client may have reached another server of the display before this one found its socket
  # or lock taken: time for the server to say so, or to end.
  sleep 0.5
  if kill -0 "$xvfb_pid" 2>/dev/null && ! grep -q -E 'already (running|active)' "$work/xvfb.log" &&
    xdotool getdisplaygeometry >/dev/null 2>&1; then
    started=yes
    break
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
if [ -z "$started" ]; then
  echo "desktop-import: no X server started: $(tail -n 3 "$work/xvfb.log" 2>/dev/null)" >&2
  exit 1
fi

fail() {
  local folder=${IMPORT_QIF_FAILURES:-${TMPDIR:-/tmp}/import-qif-failures}
  local picture
  mkdir -p "$folder"
  picture="$folder/$program-$(basename "$qif" .qif)-$$.png"
  import -window root "$picture" 2>/dev/null || picture="(no picture: ImageMagick's import failed)"
  {
    echo "desktop-import: $program: $*"
    shown | sed 's/^/  window: /'
    echo "  screen: $picture"
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "  X server: $DISPLAY, running"
    else
      echo "  X server: $DISPLAY, ended"
    fi
    tail -n 5 "$work/xvfb.log" 2>/dev/null | sed 's/^/  X server: /'
    tail -n 20 "$work/program.log" 2>/dev/null | sed 's/^/  program: /'
  } >&2
  exit 1
}

# The visible windows, one "ID TITLE" line each. Titles are read as the program sets them in
# UTF-8 (_NET_WM_NAME): `xdotool search --name` matches the older Latin-1 title, which Qt cuts at
# KMyMoney's " — ".
windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    echo "$id $(xdotool getwindowname "$id" 2>/dev/null)"
  done
}
shown() { windows | cut -d ' ' -f 2-; }

# Sets win to the id of the visible window whose whole title matches the extended regular
# expression, once it is shown; fails after $limit seconds.
win=""
window() {
  local until=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$until" ]; do
    alive
    win=$(windows | grep -E -m 1 "^[0-9]+ $1\$" | cut -d ' ' -f 1 || true)
    if [ -n "$win" ]; then
      return 0
    fi
    sleep 0.1
  done
  fail "no window '$1' within $limit s"
}

# Waits until at least N visible windows' whole titles match (menus are windows too).
at_least() {
  local until=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$until" ]; do
    [ "$(shown | grep -c -x -E "$2")" -lt "$1" ] || return 0
    sleep 0.1
  done
  fail "fewer than $1 windows '$2' within $limit s"
}

# Waits until no visible window's whole title matches.
gone() {
  local until=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$until" ]; do
    grep -q -x -E "$1" <<<"$(shown)" || return 0
    sleep 0.1
  done
  fail "the window '$1' stayed open for $limit s"
}

# Gives the window the keyboard (there is no window manager to do it), then presses keys.
keys_to() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null || fail "the window $id could not be focused"
  xdotool key --delay 80 "$@"
}

alive() { [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || fail "the program ended"; }

start() {
  (cd "$work" && exec "$@") >"$work/program.log" 2>&1 &
  app_pid=$!
}

# Starts the program and waits for its first window (a title as for window). A program that ended
# saying it found no display is started again, three times at most.
start_until() {
  local title=$1 tries=0
  shift
  while :; do
    start "$@"
    local until=$((SECONDS + limit))
    while [ "$SECONDS" -lt "$until" ] && kill -0 "$app_pid" 2>/dev/null; do
      # Not "windows | grep -q": under pipefail, grep ending first fails the pipe.
      grep -q -E "^[0-9]+ $title\$" <<<"$(windows)" && break
      sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null || ! grep -q -E 'cannot open display|could not connect to display' "$work/program.log" ||
      [ "$tries" -ge 3 ]; then
      break
    fi
    tries=$((tries + 1))
    echo "desktop-import: $program found no display on $DISPLAY; started again ($tries)" >&2
    sleep 0.5
  done
  window "$title"
}

# --- KMyMoney -------------------------------------------------------------------------------

# An empty book in US dollars: KMyMoney imports only into an open book, and a new one takes a
# wizard of four pages.
kmymoney_book() {
  gzip -c >"$book" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE KMYMONEY-FILE>
<KMYMONEY-FILE>
 <FILEINFO>
  <CREATION_DATE date="2024-01-01"/>
  <LAST_MODIFIED_DATE date="2024-01-01"/>
  <VERSION id="1"/>
  <FIXVERSION id="5"/>
 </FILEINFO>
 <USER name="" email="">
  <ADDRESS county="" telephone="" zipcode="" street="" city=""/>
 </USER>
 <INSTITUTIONS count="0"/>
 <PAYEES count="0"/>
 <COSTCENTERS count="0"/>
 <TAGS count="0"/>
 <ACCOUNTS count="5">
  <ACCOUNT number="" type="9" opened="" parentaccount="" name="Asset" lastreconciled="" institution="" id="AStd::Asset" lastmodified="" description="" currency="USD"/>
  <ACCOUNT number="" type="10" opened="" parentaccount="" name="Liability" lastreconciled="" institution="" id="AStd::Liability" lastmodified="" description="" currency="USD"/>
  <ACCOUNT number="" type="13" opened="" parentaccount="" name="Expense" lastreconciled="" institution="" id="AStd::Expense" lastmodified="" description="" currency="USD"/>
  <ACCOUNT number="" type="12" opened="" parentaccount="" name="Income" lastreconciled="" institution="" id="AStd::Income" lastmodified="" description="" currency="USD"/>
  <ACCOUNT number="" type="16" opened="" parentaccount="" name="Equity" lastreconciled="" institution="" id="AStd::Equity" lastmodified="" description="" currency="USD"/>
 </ACCOUNTS>
 <TRANSACTIONS count="0"/>
 <KEYVALUEPAIRS>
  <PAIR value="USD" key="kmm-baseCurrency"/>
 </KEYVALUEPAIRS>
 <SCHEDULES count="0"/>
 <SECURITIES count="0"/>
 <CURRENCIES count="1">
  <CURRENCY symbol="$" type="3" saf="100" pp="4" scf="100" name="US Dollar" id="USD" rounding-method="7"/>
 </CURRENCIES>
 <PRICES count="0"/>
 <REPORTS count="0"/>
 <BUDGETS count="0"/>
 <ONLINEJOBS count="0"/>
</KMYMONEY-FILE>
EOF
}

kmymoney_import() {
  local name
  name=$(basename "$book")
  # The main window's title; " *" after the name while the book has unsaved changes.
  local title="${name//./\\.} +— KMyMoney" changed="${name//./\\.} \\* +— KMyMoney"
  # No first-run wizard, no tip of the day, no online banking; the import dialog offers this file
  # and the "Default" profile.
  mkdir -p "$XDG_CONFIG_HOME"
  cat >"$XDG_CONFIG_HOME/kmymoneyrc" <<EOF
[General Options]
firstTimeRun=false

[TipOfDay]
RunOnStart=false

[Last Use Settings]
KImportDlg_LastFile=$qif
KImportDlg_LastProfile=Default

[Plugins]
kbankingEnabled=false
EOF
  kmymoney_book
  QT_QPA_PLATFORM=xcb start_until "$title" kmymoney "$book"
  alive
  # File > Import > QIF: each menu opens as a window of its own, before the next key.
  keys_to "$win" alt+f
  at_least 1 KMyMoney
  xdotool key i
  at_least 2 KMyMoney
  xdotool key q
  window 'QIF Import — KMyMoney'
  keys_to "$win" Return
  # The import asks for the date order when the file's dates leave it open (no day above 12):
  # month, day, year, as the QIF file is written. Then it tells what it imported.
  local until=$((SECONDS + limit))
  while :; do
    alive
    local titles
    titles=$(shown)
    if grep -qx 'Statement import statistics — KMyMoney' <<<"$titles"; then
      window 'Statement import statistics — KMyMoney'
      keys_to "$win" Return
      gone 'Statement import statistics — KMyMoney'
      break
    elif grep -qx 'Date format selection — KMyMoney' <<<"$titles"; then
      # The formats offered: %y %m %d, %m %d %y, %m %y %d, %d %m %y.
      window 'Date format selection — KMyMoney'
      keys_to "$win" alt+p Home Down Return
      gone 'Date format selection — KMyMoney'
    elif unexpected=$(grep -v -x -E "|KMyMoney|$title|$changed|QIF Import — KMyMoney" <<<"$titles"); then
      fail "a window that the import does not go through: $unexpected"
    fi
    sleep 0.2
    [ "$SECONDS" -lt "$until" ] || fail "the import did not finish within $limit s"
  done
  # File > Save: KMyMoney checks the book first and may show what it found.
  cp "$book" "$work/unsaved.kmy"
  window "$changed"
  keys_to "$win" ctrl+s
  until=$((SECONDS + limit))
  while :; do
    alive
    titles=$(shown)
    if grep -qx 'Consistency check result — KMyMoney' <<<"$titles"; then
      window 'Consistency check result — KMyMoney'
      keys_to "$win" Return
      gone 'Consistency check result — KMyMoney'
    elif grep -qxE "$title" <<<"$titles" && ! cmp -s "$book" "$work/unsaved.kmy"; then
      break
    elif unexpected=$(grep -v -x -E "|KMyMoney|$title|$changed" <<<"$titles"); then
      fail "a window that saving does not go through: $unexpected"
    fi
    sleep 0.2
    [ "$SECONDS" -lt "$until" ] || fail "the book was not saved within $limit s"
  done
}

# --- HomeBank -------------------------------------------------------------------------------

# Clicks at a point of the screen (every window opens at the top left, without a window manager).
click() {
  # "mousemove --sync" to the point the pointer is already at waits for a motion that never comes
  # (15 s, until xdotool gives up): then the click alone.
  if [ "$(xdotool getmouselocation 2>/dev/null | cut -d ' ' -f 1-2)" = "x:$1 y:$2" ]; then
    xdotool click 1
  else
    xdotool mousemove --sync "$1" "$2" click 1
  fi
}

# Clicks at a point until a window of the title shows (a click a loaded program missed is made
# again after a few seconds); fails after $limit seconds.
click_until() {
  local x=$1 y=$2 title=$3 until=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$until" ]; do
    alive
    click "$x" "$y"
    local again=$((SECONDS + 4))
    while [ "$SECONDS" -lt "$again" ]; do
      if grep -q -x -E "$title" <<<"$(shown)"; then
        window "$title"
        return 0
      fi
      sleep 0.1
    done
  done
  fail "no window '$title' within $limit s of clicks at $x,$y"
}

# Presses Return in a file dialog until it is gone: a Return that came while the name's completion
# still showed a list opens nothing.
return_until_gone() {
  local title=$1 until=$((SECONDS + limit))
  xdotool key Return
  while [ "$SECONDS" -lt "$until" ]; do
    grep -q -x "$title" <<<"$(shown)" || return 0
    sleep 2
    if grep -q -x "$title" <<<"$(shown)"; then
      window "$title"
      keys_to "$win" Return
    fi
  done
  fail "the window '$title' stayed open for $limit s"
}

homebank_import() {
  # A first start shows a welcome window; closing it leaves a new, empty book.
  start_until 'Welcome to HomeBank' homebank
  keys_to "$win" Escape
  window 'untitled\.xhb - .* - HomeBank'
  alive
  # File > Import...: the menu's sixth item (New, Open, Open Recent, Save As, Import; Save is off).
  keys_to "$win" F10 Down Down Down Down Down Return
  window 'Open File'
  # The file from a folder of its own: the location's completion has one name to offer, and no
  # list of names takes the Return.
  mkdir "$work/in"
  cp "$qif" "$work/in/import.qif"
  keys_to "$win" ctrl+l
  xdotool type --delay 20 "$work/in/import.qif"
  return_until_gone 'Open File'
  # The file's page: Next.
  window 'Select file\(s\)'
  click 773 456
  # One page per account of the file: "<New account>", the second choice of the account list
  # (the first, "<New account (global)>", would merge every account into one), then Next.
  local page=1 until=$((SECONDS + limit))
  while :; do
    alive
    [ "$SECONDS" -lt "$until" ] || fail "the account pages did not end within $limit s"
    local titles
    titles=$(shown)
    if grep -qx "Account $page" <<<"$titles"; then
      window "Account $page"
      click_until 427 28 'HomeBank'
      xdotool key --delay 80 Down Return
      gone 'HomeBank'
      click 999 456
      page=$((page + 1))
    elif grep -qx 'Confirmation' <<<"$titles"; then
      click 999 456
      break
    elif unexpected=$(grep -v -x -E "|HomeBank|untitled\.xhb - .* - HomeBank|Select file\(s\)|Import|Account [0-9]+" <<<"$titles"); then
      fail "a window that the import does not go through: $unexpected"
    fi
    sleep 0.2
  done
  local until=$((SECONDS + limit))
  while :; do
    alive
    titles=$(shown)
    if grep -qx '\*untitled\.xhb - .* - HomeBank' <<<"$titles" &&
      ! grep -qx 'Confirmation' <<<"$titles"; then
      break
    elif unexpected=$(grep -v -x -E "|HomeBank|\\*?untitled\.xhb - .* - HomeBank|Confirmation" <<<"$titles"); then
      fail "a window that the import does not go through: $unexpected"
    fi
    sleep 0.2
    [ "$SECONDS" -lt "$until" ] || fail "the import did not finish within $limit s"
  done
  window '\*untitled\.xhb - .* - HomeBank'
  keys_to "$win" shift+ctrl+s
  window 'Save HomeBank file as'
  keys_to "$win" ctrl+a
  xdotool type --delay 20 "$book"
  return_until_gone 'Save HomeBank file as'
  window "$(basename "${book//./\\.}") - .* - HomeBank"
}

case $program in
  kmymoney) kmymoney_import ;;
  homebank) homebank_import ;;
  *)
    echo "desktop-import: unknown program '$program' (kmymoney or homebank)" >&2
    exit 2
    ;;
esac
