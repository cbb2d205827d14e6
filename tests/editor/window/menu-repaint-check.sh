#!/usr/bin/env bash
# The ☰ menu leaves nothing behind when it closes: under a small window
# manager (twm) as a desktop has one, the menu is opened and closed once by
# Escape and once by a click on the panel, the mouse moved away, and the area
# it covered compared with a picture taken before it opened.
#
#   menu-repaint-check.sh HOST_PROGRAM ARTEFACT_DIR
#
# Exits 77 (skipped) when Xvfb, xdotool or twm is missing.
set -uo pipefail

host_program=$1
artefacts=$2

if ! command -v twm >/dev/null; then
  echo "menu repaint check skipped: twm is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

source "$(dirname "$0")/x-session.sh"
start_x_session 360 439
# Windows go where they ask to be, without a title bar, and nothing waits for
# a click to place them.
printf 'UsePPosition "on"\nRandomPlacement\nNoTitle\n' >"$work/twmrc"
twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; cleanup' EXIT
sleep 1

mkdir -p "$work/documents"
start_host "$host_program" --documents "$work/documents" --quit-file "$work/quit" --seconds 60
wait_for_window

# Where the menu opens at 650 (its items fill about 160 × 150 below the bar);
# the ☰ button itself (104-126) is left out, as it shows the mouse's hover.
area="160x140+$((x + 140))+$((y + 35))"
rest_away() { xdotool mousemove --sync $((x + 600)) $((y + 600)); sleep 1; }
covered() { # file
  import -window root -crop "$area" +repage "$1" || fail "no picture $1"
}

rest_away
covered "$work/before.png"
for closing in Escape click; do
  xdotool mousemove --sync $((x + 115)) $((y + 15)) click 1
  wait_for_modal 1 "$closing: the menu did not open"
  sleep 0.5
  covered "$work/open-$closing.png"
  open_differing=$(compare -metric AE "$work/before.png" "$work/open-$closing.png" null: 2>&1)
  [ "$open_differing" -gt 1000 ] || fail "$closing: the compared area is not where the menu opens ($open_differing pixels changed)"
  if [ "$closing" = Escape ]; then
    xdotool key Escape
  else
    xdotool mousemove --sync $((x + 600)) $((y + 600)) click 1
  fi
  wait_for_modal 0 "$closing: the menu did not close"
  rest_away
  covered "$work/after-$closing.png"
  differing=$(compare -metric AE "$work/before.png" "$work/after-$closing.png" null: 2>&1)
  [ "$differing" = 0 ] || {
    cp "$work/after-$closing.png" "$artefacts/menu-repaint-$closing.png"
    fail "closing the menu by $closing left $differing pixels changed where it was"
  }
done

quit_host
echo "menu repaint check passed"
