# Sourced by the tests that drive the desktop program with a person's keys: real X key events
# (XTEST, through xdotool) on a virtual X server (Xvfb) with no window manager.
#
#   need_tools TOOL...       exit 77 (skipped), saying which, when a tool is missing
#   start_session DISPLAY    a work folder removed at exit ($work), an X server on the first free
#                            display from DISPLAY (skipped when none starts), and a home folder
#                            ($home) whose data/ holds the exports of $samples
#   start_program            $pellucor started in an empty folder of its own, with $home as
#                            home; waits for its main window ($program_pid)
#   fail WHAT                says what failed, with the windows shown and the program's output
#   visible / wait_for / wait_gone TITLE
#                            whether, or until, a window with exactly this title is shown (30 s
#                            at most: a loaded machine or a sanitizer build can take more than
#                            10 s to show the first window); never gives a window the focus: the
#                            program has to do that itself
#   keys KEY... / type_text TEXT
#                            key presses and typed text, with the pauses a person leaves
#   quit_with_f3             F3 ends the program with exit code 0
#   saved_report_is_converts WHY
#                            Files > Save Report writes what pellucor-convert --report writes
xvfb_pid=""
program_pid=""

skip() {
  echo "SKIPPED: $*"
  exit 77
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/install-deps.sh installs it)"
  done
}

cleanup_session() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}

start_session() {
  work="$(mktemp -d)"
  trap cleanup_session EXIT
  # shellcheck source=scripts/xvfb.sh
  source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
  start_xvfb "$1" 1280x1024x24 "$work/xvfb.log" ||
    skip "no X server could be started: $(tail -n 3 "$work/xvfb.log")"
  home="$work/home"
  mkdir -p "$home/data" "$work/start" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$samples"/*.csv "$home/data/"
}

fail() {
  echo "FAILED: $*" >&2
  xdotool search --name '.' getwindowname %@ 2>/dev/null | sed 's/^/  window: /' >&2 || true
  sed 's/^/  program: /' "$work/program.log" >&2 || true
  exit 1
}

visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

wait_for() {
  for _ in $(seq 300); do
    if visible "$1"; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  fail "no window '$1' appeared"
}

wait_gone() {
  for _ in $(seq 300); do
    if ! visible "$1"; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  fail "window '$1' stayed open"
}

keys() {
  xdotool key --delay 60 "$@"
  sleep 0.3
}

type_text() {
  xdotool type --delay 40 "$1"
  sleep 0.2
}

start_program() {
  (cd "$work/start" && HOME="$home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    exec "$pellucor") >"$work/program.log" 2>&1 &
  program_pid=$!
  wait_for Pellucor
}

# F3 ends the program, which must exit with code 0 within 30 s.
quit_with_f3() {
  keys F3
  for _ in $(seq 300); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "F3 did not end the program"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with exit code $status: $(cat "$work/program.log")"
}

# Files > Save Report (Alt+F, then S) to ~/report.txt; it must be what pellucor-convert --report
# writes for the samples' whole export (its lines wrapped at 100 columns: the same words in the
# same order, and no line longer), or fail says why.
saved_report_is_converts() {
  keys alt+f
  keys s
  wait_for "Save Report"
  type_text "~/report.txt"
  keys Return
  wait_for "Report"
  keys Return
  wait_gone "Report"
  (cd "$home/data" && "$convert" accounts.csv household-checking.csv gold-card.csv wallet.csv \
    --check --report - >"$work/expected-report.txt" 2>/dev/null)
  words() { tr -s ' \n' '  ' <"$1"; }
  [ "$(words "$work/expected-report.txt")" = "$(words "$home/report.txt")" ] || fail "$1"
  [ "$(awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }' "$home/report.txt")" -le 100 ] ||
    fail "$1: a line of the saved report is longer than 100 columns"
}
