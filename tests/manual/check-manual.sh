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

# Table cells wrap lines, and the text extraction may lose a space where a
# cell wraps: compare single words exactly (so a name split across lines
# fails), longer texts with white space ignored.
text="$(pdftotext -enc UTF-8 "$pdf" - | tr -s '[:space:]' ' ')"
packed="${text//[[:space:]]/}"
# (grep, not bash's own pattern match, which is slow on a whole manual.)
contains() {
  if [[ "$1" == *" "* ]]; then grep -qF -- "${1//[[:space:]]/}" <<< "$packed"; else grep -qF -- "$1" <<< "$text"; fi
}

expected="$("$facts_tool" --expected-text)" || fail "$facts_tool --expected-text failed"
while IFS= read -r item; do
  [ -n "$item" ] || continue
  contains "$item" || fail "'$item' is not in the manual"
done <<< "$expected"

for heading in "Signal flow" "The front panel" "The settings panel" "The top bar" "Latency and sample rates" \
               "Presets" "Installing" "Rendering audio files offline" "Troubleshooting" \
               "DRY SIGNAL ALIGN" "LR ENVELOPE LINK" "User Interface Size" "Save Preset As..."; do
  contains "$heading" || fail "'$heading' is missing"
done

for cell in "Controls of the front panel" "Controls of the settings panel" "Factory presets" \
            "Latency reported to the host"; do
  contains "$cell" || fail "table '$cell' is missing"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $pdf" >&2
  exit 1
fi
echo "manual OK: $pages pages, $pictures pictures"
