#!/usr/bin/env bash
# Draws one editor picture for the manual:
#   editor-picture.sh FACTS_TOOL OUTPUT.png TITLE [SNAPSHOT_TOOL [SNAPSHOT_OPTIONS...]]
# With the editor's snapshot program, the picture is the real window. Without
# it, or when the program cannot draw the view (it answers status 2, also under
# xvfb-run), a marked placeholder of the same size stands in. Any other failure
# stops the build.
set -uo pipefail

facts_tool="$1"
output="$2"
title="$3"
shift 3

placeholder() { exec "$facts_tool" --placeholder "$output" 650 650 "$title"; }

[ $# -gt 0 ] || placeholder
snapshot_tool="$1"
shift
"$snapshot_tool" "$@" "$output" >/dev/null 2>&1
status=$?
# Views that need a screen (the open menu) are drawn on a virtual one.
if [ "$status" -eq 2 ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a "$snapshot_tool" "$@" "$output" >/dev/null
  status=$?
fi
[ "$status" -eq 2 ] && placeholder
exit "$status"
