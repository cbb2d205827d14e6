#!/usr/bin/env bash
# Checks the built user manual: check-manual.sh MANUAL.pdf FACTS_TOOL PICTURES
#  - a PDF that poppler reads, with pages;
#  - exactly PICTURES pictures in it (every picture the build draws, each once);
#  - the name of every control and parameter in its text, and the figures of
#    the control and latency tables, as the facts tool gets them from the
#    processor now (a manual built from stale or hand-typed tables fails);
#  - every chapter, and the texts of the settings panel and the menu.
set -euo pipefail

pdf="$1"
facts_tool="$2"
expected_pictures="$3"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -s "$pdf" ] || { echo "FAIL: no manual at $pdf" >&2; exit 1; }
[ "$(head -c 5 "$pdf")" = "%PDF-" ] || fail "not a PDF file"
pages="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
[ "${pages:-0}" -ge 8 ] || fail "only ${pages:-0} pages"

# pdfimages lists a soft mask (transparency) as its own row: count pictures only.
pictures="$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image"' | wc -l)"
[ "$pictures" -eq "$expected_pictures" ] || fail "$pictures pictures, expected $expected_pictures"

expected="$("$facts_tool" --expected-text)" || fail "$facts_tool --expected-text failed"
expected+="
Signal flow
The front panel
The settings panel
Harmony modes
The top bar
Latency and sample rates
Presets
Installing
Rendering audio files offline
Troubleshooting
DRY SIGNAL ALIGN
LR ENVELOPE LINK
User Interface Size
Save Preset As...
Controls of the front panel
Controls of the settings panel
Factory presets
Latency reported to the host"

# Table cells wrap lines, and the text extraction may lose a space where a
# cell wraps: single words must appear as they are (so a name split across
# lines fails), longer texts with white space ignored. One awk for the lot.
missing="$(pdftotext -enc UTF-8 "$pdf" - | awk -v items="$expected" '
  { text = text " " $0 }
  END {
    gsub(/[[:space:]]+/, " ", text)
    packed = text
    gsub(/[[:space:]]/, "", packed)
    n = split(items, list, "\n")
    for (i = 1; i <= n; ++i) {
      item = list[i]
      if (item == "") continue
      if (index(item, " ")) { key = item; gsub(/[[:space:]]/, "", key); found = index(packed, key) }
      else found = index(text, item)
      if (! found) print item
    }
  }')"
while IFS= read -r item; do
  [ -n "$item" ] && fail "'$item' is not in the manual"
done <<< "$missing"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $pdf" >&2
  exit 1
fi
echo "manual OK: $pages pages, $pictures pictures"
