# Shared by the real-window checks: a private Xvfb with the window-manager
# atoms interned, the host program's output, and cleanup on exit.
#
#   source x-session.sh; start_x_session FIRST_DISPLAY LAST_DISPLAY
#   start_host HOST_PROGRAM ARGS...; wait_for PATTERN TENTHS; wait_for_window
#   wait_for_modal COUNT WHAT; screenshot FILE; quit_host
#
# The caller sets `artefacts` and leaves 77 (skipped) to this file when a
# tool is missing.

for tool in Xvfb xdotool xprop import; do
  if ! command -v "$tool" >/dev/null; then
    echo "window check skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/polyvoxeter-window.XXXXXX")
mkdir -p "$artefacts"
xvfb_pid=""
host_pid=""

cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- host output"; cat "$work/host.out" 2>/dev/null
  echo "--- host errors"; tail -n 30 "$work/host.err" 2>/dev/null
  exit 1
}

# A display number of our own from the caller's range (each check has its own,
# so they can run side by side), well away from :0, where programs without a
# DISPLAY look for a server (the headless tests running beside this one would
# otherwise connect to ours and die with it). -noreset keeps the atoms below
# alive between clients.
start_server() { # first last
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      kill -0 "$xvfb_pid" 2>/dev/null || break # lost the race for :$n
      if DISPLAY=":$n" xprop -root >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  return 1
}

start_x_session() { # first last
  start_server "$1" "$2" || fail "Xvfb did not start: $(cat "$work/xvfb.log" 2>/dev/null)"
  # Without a window manager nobody has interned the window-manager atoms that
  # JUCE's first window sets (BadAtom otherwise).
  local atom
  for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
              _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f _POLYVOXETER_SEED 32a -set _POLYVOXETER_SEED "$atom" || fail "xprop cannot reach $DISPLAY"
  done
}

start_host() { # program args...
  "$@" >"$work/host.out" 2>"$work/host.err" &
  host_pid=$!
}

wait_for() { # pattern, tenths of a second
  for _ in $(seq "$2"); do
    grep -qE "$1" "$work/host.out" && return 0
    kill -0 "$host_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Sets x, y: the window's top-left corner on the screen, once it shows at 650 × 650.
wait_for_window() {
  wait_for '^ready ' 300 || fail "the window did not come up"
  read -r _ x y width height < <(grep '^ready ' "$work/host.out")
  [ "$width" = 650 ] && [ "$height" = 650 ] || fail "window is ${width}x${height}, expected 650x650"
}

# Waits until the host reports COUNT modal windows (menus, dialogs) open, so
# that the next click goes where it is meant to however slowly they open.
wait_for_modal() { # count, what was expected
  local last
  for _ in $(seq 100); do
    last=$(grep '^modal ' "$work/host.out" | tail -n 1)
    [ "$last" = "modal $1" ] && return 0
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$2: the host reports '${last:-no modal count}', not modal $1"
}

# The whole screen to FILE, once the last click has been drawn.
screenshot() { # file
  sleep 0.5
  import -window root "$1" || fail "no screenshot $1"
}

# Asks the host to quit (it watches $work/quit) and fails unless it exits cleanly.
quit_host() {
  local status
  touch "$work/quit"
  wait "$host_pid"
  status=$?
  host_pid=""
  [ "$status" = 0 ] || fail "the host exited with status $status"
}
