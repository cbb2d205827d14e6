#!/usr/bin/env bash
# Draws the editor's images again and writes them to assets/images.
#
#   ./scripts/artwork.sh                 # regenerate the PNGs
#   ./scripts/artwork.sh --preview DIR   # also write panel previews at 460, 650 and 1300 pixels
#
# Commit the changed PNGs; the next build compiles them in.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -f "$BUILD_DIR/CMakeCache.txt" ] || configure
cmake --build "$BUILD_DIR" --target polyvoxeter-artwork -j2
# The artefact folder is named after the build type.
artwork="$(find "$BUILD_DIR/tools/artwork" -type f -name polyvoxeter-artwork -perm -u+x | head -n 1)"
"$artwork" \
  --fonts "$ROOT/assets/fonts" --out "$ROOT/assets/images" "$@"
