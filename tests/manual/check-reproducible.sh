#!/usr/bin/env bash
# Builds the manual's PDF again from the same sources and compares the bytes:
# check-reproducible.sh BUILD-PDF-SCRIPT SOURCE.rst MANUAL.pdf
# A date, a random ID or an unordered table in the output shows up here.
set -euo pipefail

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$1" "$2" "$scratch/again.pdf"
if ! cmp -s "$scratch/again.pdf" "$3"; then
  echo "FAIL: building the manual twice gives different files" >&2
  exit 1
fi
echo "manual reproducible: $(wc -c < "$3") bytes, identical"
