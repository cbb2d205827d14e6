#!/usr/bin/env bash
# Builds the user manual (manual/) into build/manual/"VexilorPolyvoxeter Manual.pdf".
# Its tables, pictures and figures are made by the plug-in's own code on the way.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
cmake --build "$BUILD_DIR" --target manual
pdf="$BUILD_DIR/manual/VexilorPolyvoxeter Manual.pdf"
echo "Manual: $pdf ($(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}') pages)"
