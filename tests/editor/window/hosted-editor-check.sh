#!/usr/bin/env bash
# Opens the plug-in window as a DAW does, through the built VST3 bundle or LV2
# plug-in, in a real X server (its own Xvfb); clicks the ON footswitch and
# voice 1's step-up button with xdotool and checks that the host hears of
# both; writes a screenshot.
#
#   hosted-editor-check.sh HOST_PROGRAM ARTEFACT_DIR --vst3 BUNDLE
#   hosted-editor-check.sh HOST_PROGRAM ARTEFACT_DIR --lv2-path DIR --lv2-uri URI
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail

host_program=$1
artefacts=$2
shift 2
format=$(echo "$1" | sed 's/^--//; s/-path$//')

source "$(dirname "$0")/x-session.sh"
start_x_session 280 359

# The plug-in keeps its settings under the user's documents: a scratch home.
mkdir -p "$work/home"
HOME="$work/home" start_host "$host_program" "$@" --quit-file "$work/quit" --seconds 60
wait_for '^ready ' 300 || fail "the $format editor did not come up"
read -r _ x y width height < <(grep '^ready ' "$work/host.out")
[ "$width" -ge 460 ] && [ "$height" = "$width" ] || fail "the $format editor is ${width}x${height}, expected a square of at least 460"

# Front-panel coordinates are in a 1300-pixel space drawn at width / 1300.
click_panel() { # x y in panel pixels
  xdotool mousemove --sync $((x + $1 * width / 1300)) $((y + $2 * width / 1300)) click 1
}

# The ON footswitch (993, 931, 118, 180): "onBypass" from on to off. The
# plug-in's own window sits inside the host's and can map a moment after it
# (LV2): click until the host hears of it, three tries at most.
for try in 1 2 3; do
  # (mousemove --sync waits for a move, so never ask for the place it is at)
  xdotool mousemove --sync $((x + 1)) $((y + 1))
  click_panel 1052 1021
  wait_for '^param onBypass 0\.00000' 20 && break
  [ "$try" = 3 ] && fail "clicking the footswitch did not reach the $format host"
done

# Voice 1's step-up button (318, 859, 32, 32): "pitch1SemiTone" from -24 to -23.
click_panel 334 875
wait_for "^param pitch1SemiTone $(awk 'BEGIN { printf "%.5f", 1 / 48 }')" 50 \
  || fail "voice 1's step-up button did not reach the $format host"

screenshot "$artefacts/hosted-editor-$format.png"
quit_host

echo "hosted $format editor check passed; screenshot: $artefacts/hosted-editor-$format.png"
