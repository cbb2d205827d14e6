#!/usr/bin/env bash
# Opens the plug-in window in a real X server (its own Xvfb), clicks two
# controls with xdotool and checks that their parameters changed; writes a
# screenshot as a test artefact.
#
#   window-check.sh HOST_PROGRAM ARTEFACT_DIR
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail

host_program=$1
artefacts=$2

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

# A display number of our own, well away from :0, where programs without a
# DISPLAY look for a server (the headless tests running beside this one
# would otherwise connect to ours and die with it). -noreset keeps the atoms
# below alive between clients.
start_server() {
  local n
  for n in $(seq 120 199); do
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
start_server || fail "Xvfb did not start: $(cat "$work/xvfb.log" 2>/dev/null)"

# Without a window manager nobody has interned the window-manager atoms that
# JUCE's first window sets (BadAtom otherwise).
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
  xprop -root -f _POLYVOXETER_SEED 32a -set _POLYVOXETER_SEED "$atom" || fail "xprop cannot reach $DISPLAY"
done

mkdir -p "$work/documents"
"$host_program" --documents "$work/documents" --quit-file "$work/quit" --seconds 60 >"$work/host.out" 2>"$work/host.err" &
host_pid=$!

wait_for() { # pattern, tenths of a second
  for _ in $(seq "$2"); do
    grep -qE "$1" "$work/host.out" && return 0
    kill -0 "$host_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

wait_for '^ready ' 300 || fail "the window did not come up"
read -r _ x y width height < <(grep '^ready ' "$work/host.out")
[ "$width" = 650 ] && [ "$height" = 650 ] || fail "window is ${width}x${height}, expected 650x650"

# Front-panel coordinates are in a 1300-pixel space drawn at half size.
click_panel() { # x y in panel pixels
  xdotool mousemove --sync $((x + $1 / 2)) $((y + $2 / 2)) click 1
}

# The ON footswitch (993, 931, 118, 180): "onBypass" (row 0) flips from on to off.
click_panel 1052 1021
wait_for '^param 0 0\.00000' 50 || fail "clicking the footswitch did not switch the effect off"

# Voice 1's step-up button (318, 859, 32, 32): "pitch1SemiTone" (row 6) from -24 to -23.
click_panel 334 875
wait_for "^param 6 $(awk 'BEGIN { printf "%.5f", 1 / 48 }')" 50 || fail "voice 1's step-up button did not raise the interval"

sleep 0.3 # one refresh, so the picture shows the new states
import -window root "$artefacts/window-check.png" || fail "no screenshot"

touch "$work/quit"
for _ in $(seq 50); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
wait "$host_pid"
status=$?
host_pid=""
[ "$status" = 0 ] || fail "the host exited with status $status"
[ -s "$work/documents/Tavrik/Settings/VexilorPolyvoxeter.setting" ] || fail "closing the window wrote no settings file"

echo "window check passed; screenshot: $artefacts/window-check.png"
