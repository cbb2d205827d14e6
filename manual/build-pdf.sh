#!/usr/bin/env bash
# Builds the manual's PDF from its reStructuredText: build-pdf.sh SOURCE.rst OUTPUT.pdf
# The output is the same bytes on every run (no dates, no random document ID),
# and any markup error stops the build instead of leaving a silent gap.
set -euo pipefail

source_file="$1"
output="$2"
fonts=/usr/share/fonts/truetype/dejavu
log="$(mktemp)"
trap 'rm -f "$log" "$output.partial"' EXIT

cd "$(dirname "$source_file")"
RL_invariant=1 rst2pdf --date-invariant --compressed --font-path "$fonts" \
  --stylesheets manual.yaml --section-header-depth 1 \
  --output "$output.partial" "$(basename "$source_file")" 2>"$log" || { cat "$log" >&2; exit 1; }

# rst2pdf reports markup errors on stderr but still writes a PDF.
if grep -E '\((ERROR|SEVERE)/|\[ERROR\]|\[CRITICAL\]' "$log" >&2; then
  echo "build-pdf.sh: the manual has markup errors (above)" >&2
  exit 1
fi
grep -v '^\s*$' "$log" >&2 || true
mv "$output.partial" "$output"
