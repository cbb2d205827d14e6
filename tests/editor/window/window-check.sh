#!/usr/bin/env bash
# Opens the plug-in window in a real X server (its own Xvfb), clicks two
# controls with xdotool, types a value into a third, steps a fourth from the
# keyboard, switches the harmony mode, presses a small switch off its face,
# and checks that their parameters changed; writes screenshots as test artefacts.
#
#   window-check.sh HOST_PROGRAM ARTEFACT_DIR
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail

host_program=$1
artefacts=$2

source "$(dirname "$0")/x-session.sh"
start_x_session 120 199

mkdir -p "$work/documents"
start_host "$host_program" --documents "$work/documents" --quit-file "$work/quit" --seconds 60
wait_for_window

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

# Typing a value: right-click voice 1's semitone knob (294, 816, 42, 32),
# "Enter value...", type +7 over the current value, Return: row 6 to 31/48.
click_panel_with() { # button x y
  xdotool mousemove --sync $((x + $2 / 2)) $((y + $3 / 2)) click "$1"
}
dialogs=$(grep -c '^dialog ' "$work/host.out")
click_panel_with 3 315 832
wait_for_modal 1 "a right-click on the semitone knob opened no menu"
xdotool key Down Return
for _ in $(seq 50); do [ "$(grep -c '^dialog ' "$work/host.out")" -gt "$dialogs" ] && break; sleep 0.1; done
[ "$(grep -c '^dialog ' "$work/host.out")" -gt "$dialogs" ] || fail "Enter value... opened no entry box"
sleep 0.5
screenshot "$artefacts/window-check-entry.png"
# Without a window manager nobody gives the new box the keyboard: a click
# in its field does, as a user's would.
read -r _ fx fy < <(grep '^field ' "$work/host.out" | tail -n 1)
[ -n "${fx:-}" ] || fail "the entry box has no text field"
xdotool mousemove --sync "$fx" "$fy" click 1
xdotool key ctrl+a
xdotool type --delay 50 "+7"
xdotool key Return
wait_for "^param 6 $(awk 'BEGIN { printf "%.5f", 31 / 48 }')" 50 || fail "typing +7 did not set voice 1 to +7"

# The keyboard: a click on an empty part of the panel gives the window the
# keyboard (and no control the focus), Tab walks the controls in reading
# order from the window itself, the thirteenth being the detune CENT knob,
# and Up adds a cent: row 19
# from 0.583 (+8 ct) to 0.593.
click_panel 1200 660
sleep 0.3
for _ in $(seq 13); do xdotool key Tab; sleep 0.1; done
xdotool key Up
wait_for '^param 19 0\.59300' 50 || fail "Tab to the CENT knob and Up did not add a cent"
screenshot "$artefacts/window-check-keyboard.png"

# The harmony switch (254, 956, 240, 40): its middle key, SCALE, sets
# "harmonyMode" (row 31) to the second of three choices.
click_panel 374 976
wait_for '^param 31 0\.50000' 50 || fail "clicking SCALE did not switch the harmony mode to Scale"
screenshot "$artefacts/window-check-harmony.png"

# The small controls are pressed through wider areas round them. A click
# inside the upper detune switch's bounds (709, 690, 32, 34) but below its
# face reaches the middle switch: "detuneP1P2In" (row 17) turns off and
# "detuneDryIn" (row 16) stays as it was.
click_panel 725 721
wait_for '^param 17 0\.00000' 50 || fail "a click in the margin above the P1+P2 switch did not reach it"
! grep -q '^param 16 ' "$work/host.out" || fail "a click meant for the P1+P2 switch reached the DRY switch"

screenshot "$artefacts/window-check.png"
quit_host
[ -s "$work/documents/Tavrik/Settings/VexilorPolyvoxeter.setting" ] || fail "closing the window wrote no settings file"

echo "window check passed; screenshot: $artefacts/window-check.png"
