#!/usr/bin/env bash
# Opens the plug-in window in a real X server (its own Xvfb) with the factory
# presets, opens the menu, the preset list, the settings panel and the About
# window with xdotool clicks, switches A/B, and writes a screenshot of each.
#
#   topbar-check.sh HOST_PROGRAM PRESET_DIR ARTEFACT_DIR
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail

host_program=$1
presets=$2
artefacts=$3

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

# A display number of our own (apart from the editor window check's range, so
# the two can run side by side), well away from :0, where programs without a
# DISPLAY look for a server (the headless tests running beside this one
# would otherwise connect to ours and die with it). -noreset keeps the atoms
# below alive between clients.
start_server() {
  local n
  for n in $(seq 200 279); do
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

mkdir -p "$work/documents/Tavrik/Presets"
cp -r "$presets" "$work/documents/Tavrik/Presets/VexilorPolyvoxeter"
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


# The bar is 650 × 30 at this size: logo 0-30, menu 104-126, list 130-527,
# page from 523 (A 523-553, copy, B 565-595), gear 620-650.
click_bar() { # x y in bar pixels
  xdotool mousemove --sync $((x + $1)) $((y + $2)) click 1
}
shot() { # name
  sleep 0.5
  import -window root "$artefacts/topbar-$1.png" || fail "no screenshot $1"
}
param_lines() { grep -c '^param ' "$work/host.out"; }

shot bar

click_bar 115 15
shot menu
xdotool key Escape
sleep 0.3

click_bar 300 15
shot preset-list
xdotool key Escape
sleep 0.3

before=$(param_lines)
click_bar 580 15
for _ in $(seq 50); do [ $(( $(param_lines) - before )) -ge 29 ] && break; sleep 0.1; done
[ $(( $(param_lines) - before )) = 29 ] || fail "switching to B told the host of $(( $(param_lines) - before )) parameters, not 29"

click_bar 635 15
shot settings-panel

click_bar 15 15
shot about
# The About window is modal; Escape closes it and the window beneath takes
# clicks again (B, already on, applies its values again).
xdotool key Escape
sleep 0.5
switch_reaches_host() { # x in bar pixels, what failed
  local before
  before=$(param_lines)
  click_bar "$1" 15
  for _ in $(seq 30); do [ $(( $(param_lines) - before )) -ge 29 ] && break; sleep 0.1; done
  [ $(( $(param_lines) - before )) = 29 ] || fail "$2: the A/B click reached the host $(( $(param_lines) - before )) times"
}
switch_reaches_host 580 "after Escape on About"

# Open again; a click beside the window closes it.
click_bar 15 15
sleep 0.5
xdotool mousemove --sync $((x + 20)) $((y + 620)) click 1
sleep 0.5
switch_reaches_host 538 "after a click outside About"

touch "$work/quit"
for _ in $(seq 50); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
wait "$host_pid"
status=$?
host_pid=""
[ "$status" = 0 ] || fail "the host exited with status $status"

echo "top bar check passed; screenshots: $artefacts/topbar-*.png"
