#!/usr/bin/env bash
# Save Preset over an existing preset, answered in the real message box in a
# real X server (its own Xvfb) with xdotool: NO (clicked) and Escape leave the
# file as it was, YES (clicked) replaces it. The box must lie wholly on the
# screen although the window sits in the screen's top-left corner.
#
#   preset-save-check.sh HOST_PROGRAM PRESET_DIR ARTEFACT_DIR
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail

host_program=$1
presets=$2
artefacts=$3

source "$(dirname "$0")/x-session.sh"
start_x_session 280 359

mkdir -p "$work/documents/Tavrik/Presets"
cp -r "$presets" "$work/documents/Tavrik/Presets/VexilorPolyvoxeter"
preset="$work/documents/Tavrik/Presets/VexilorPolyvoxeter/Specials/Better Organ.tvxp"
[ -f "$preset" ] || fail "no factory preset at $preset"
original=$(md5sum < "$preset")

start_host "$host_program" --documents "$work/documents" --quit-file "$work/quit" --seconds 90
wait_for_window

click_panel() { # x y in panel pixels (a 1300-pixel space drawn at half size)
  xdotool mousemove --sync $((x + $1 / 2)) $((y + $2 / 2)) click 1
}
dialogs() { grep -c '^dialog ' "$work/host.out"; }

# Voice 1's step-up button: "pitch1SemiTone" (row 6) from -24 to -23, so the
# sound differs from the file.
click_panel 334 875
wait_for "^param 6 $(awk 'BEGIN { printf "%.5f", 1 / 48 }')" 50 || fail "the step-up button did not change the sound"

modal_count() { grep '^modal ' "$work/host.out" | tail -n 1 | cut -d' ' -f2; }

# ☰ → Save Preset (the menu's first item), then wait for the question.
ask_to_save() { # what
  local before
  before=$(dialogs)
  wait_for_modal 0 "$1: something was still open"
  # Under a loaded CI run a click now and then arrives before the window
  # takes it: one that opens nothing in 4 s is made again.
  for _ in 1 2 3; do
    xdotool mousemove --sync $((x + 115)) $((y + 15)) click 1
    for _ in $(seq 40); do [ "$(modal_count)" = 1 ] && break 2; sleep 0.1; done
  done
  wait_for_modal 1 "$1: the menu did not open"
  xdotool key Down Return
  for _ in $(seq 50); do [ "$(dialogs)" -gt "$before" ] && break; sleep 0.1; done
  [ "$(dialogs)" -gt "$before" ] || fail "$1: Save Preset asked nothing"
  read -r _ dx dy dw dh < <(grep '^dialog ' "$work/host.out" | tail -n 1)
  [ "$dx" -ge 0 ] && [ "$dy" -ge 0 ] && [ $((dx + dw)) -le 1024 ] && [ $((dy + dh)) -le 768 ] \
    || fail "$1: the box at $dx,$dy (${dw}x$dh) is not wholly on the 1024x768 screen"
}
# A loaded machine may map the box a moment after it turns modal: a click that
# finds it still open is repeated (the box is still there, so it cannot land
# on the window beneath).
click_button() { # text
  local bx by
  read -r _ _ bx by < <(grep "^button $1 " "$work/host.out" | tail -n 1)
  [ -n "${bx:-}" ] || fail "the box has no $1 button"
  for _ in 1 2 3; do
    xdotool mousemove --sync "$bx" "$by" click 1
    for _ in $(seq 30); do [ "$(modal_count)" = 0 ] && return 0; sleep 0.1; done
  done
}

ask_to_save "NO"
screenshot "$artefacts/preset-save-question.png"
click_button NO
wait_for_modal 0 "NO did not close the box"
sleep 0.5
[ "$(md5sum < "$preset")" = "$original" ] || fail "NO replaced the preset"

ask_to_save "Escape"
xdotool key Escape
wait_for_modal 0 "Escape did not close the box"
sleep 0.5
[ "$(md5sum < "$preset")" = "$original" ] || fail "Escape replaced the preset"

ask_to_save "YES"
click_button YES
wait_for_modal 0 "YES did not close the box"
for _ in $(seq 30); do [ "$(md5sum < "$preset")" != "$original" ] && break; sleep 0.1; done
[ "$(md5sum < "$preset")" != "$original" ] || fail "YES did not replace the preset"
grep -q 'pitch1SemiTone' "$preset" || fail "the replaced preset does not hold the parameters"

quit_host
echo "preset save check passed; screenshot: $artefacts/preset-save-question.png"
