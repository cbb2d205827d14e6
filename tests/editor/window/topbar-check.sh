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

source "$(dirname "$0")/x-session.sh"
start_x_session 200 279

mkdir -p "$work/documents/Tavrik/Presets"
cp -r "$presets" "$work/documents/Tavrik/Presets/VexilorPolyvoxeter"
start_host "$host_program" --documents "$work/documents" --quit-file "$work/quit" --seconds 60
wait_for_window

# The bar is 650 × 30 at this size: logo 0-30, menu 104-126, list 130-527,
# page from 523 (A 523-553, copy, B 565-595), gear 620-650.
click_bar() { # x y in bar pixels
  xdotool mousemove --sync $((x + $1)) $((y + $2)) click 1
}
shot() { # name
  screenshot "$artefacts/topbar-$1.png"
}
param_lines() { grep -c '^param ' "$work/host.out"; }
# Every host parameter: the original 29, the formant switch and shift, and
# the harmony mode, key and scale.
parameters=34

shot bar

wait_for_modal 0 "before the first click"
click_bar 115 15
wait_for_modal 1 "the menu did not open"
shot menu
xdotool key Escape
wait_for_modal 0 "Escape did not close the menu"

click_bar 300 15
wait_for_modal 1 "the preset list did not open"
shot preset-list
xdotool key Escape
wait_for_modal 0 "Escape did not close the preset list"

before=$(param_lines)
click_bar 580 15
for _ in $(seq 50); do [ $(( $(param_lines) - before )) -ge $parameters ] && break; sleep 0.1; done
[ $(( $(param_lines) - before )) = $parameters ] || fail "switching to B told the host of $(( $(param_lines) - before )) parameters, not $parameters"

click_bar 635 15
shot settings-panel

click_bar 15 15
wait_for_modal 1 "About did not open"
shot about
# Exactly its picture (920 x 700 at 1300 pixels): no frame or title bar left in.
for _ in $(seq 30); do grep -q '^dialog ' "$work/host.out" && break; sleep 0.1; done
read -r _ _ _ about_width about_height < <(grep '^dialog ' "$work/host.out" | tail -n 1)
[ "${about_width:-}x${about_height:-}" = "460x350" ] || fail "About is ${about_width:-?}x${about_height:-?}, not 460x350"
# The About window is modal; Escape closes it and the window beneath takes
# clicks again (B, already on, applies its values again).
xdotool key Escape
wait_for_modal 0 "Escape did not close About"
switch_reaches_host() { # x in bar pixels, what failed
  local before
  before=$(param_lines)
  click_bar "$1" 15
  for _ in $(seq 30); do [ $(( $(param_lines) - before )) -ge $parameters ] && break; sleep 0.1; done
  [ $(( $(param_lines) - before )) = $parameters ] || fail "$2: the A/B click reached the host $(( $(param_lines) - before )) times"
}
switch_reaches_host 580 "after Escape on About"

# Open again; a click beside the window closes it.
click_bar 15 15
wait_for_modal 1 "About did not open again"
xdotool mousemove --sync $((x + 20)) $((y + 620)) click 1
wait_for_modal 0 "a click outside did not close About"
switch_reaches_host 538 "after a click outside About"

quit_host

echo "top bar check passed; screenshots: $artefacts/topbar-*.png"
