#!/usr/bin/env bash
# Draws one editor picture for the manual:
#   editor-picture.sh FACTS_TOOL OUTPUT.png TITLE [SNAPSHOT_TOOL [SNAPSHOT_OPTIONS...]]
# With the editor's snapshot program, the picture is the real window. Without
# it, or when the program does not know the view yet (it answers a usage error,
# status 2), a marked placeholder of the same size stands in. Any other failure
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
"$snapshot_tool" "$@" "$output" >/dev/null
status=$?
[ "$status" -eq 2 ] && placeholder
exit "$status"
