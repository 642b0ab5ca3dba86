# Sourced by the scripts that run the desktop program on a virtual X server (Xvfb).
#
# start_xvfb FIRST SCREEN LOG [Xvfb options...]
#   Starts Xvfb on the first free display number from FIRST, with one screen of SCREEN
#   (WIDTHxHEIGHTxDEPTH), its messages in LOG. Sets xvfb_pid, and exports DISPLAY once the server
#   listens. Returns 1 when no server came up (LOG says why); the caller kills xvfb_pid at exit.
start_xvfb() {
  local display="$1" screen="$2" log="$3"
  shift 3
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 "$screen" -nolisten tcp "$@" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -e "/tmp/.X11-unix/X${display}" ] || return 1
  export DISPLAY=":$display"
}
