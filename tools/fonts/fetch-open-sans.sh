#!/usr/bin/env bash
# Fetches the four Open Sans faces the editor embeds (Regular, Medium,
# SemiBold, Bold; static TrueType, Open Sans 3.x) and their licence from the
# npm package @expo-google-fonts/open-sans, and writes them to assets/fonts.
# Debian's fonts-open-sans has no Medium face, hence npm.
#
#   tools/fonts/fetch-open-sans.sh          # verify against the pinned hashes, then copy
#
# Needs npm (Debian: apt-get install npm). The fonts are committed, so the
# build never runs this; it is here to show where they came from and to
# refresh them. A changed package version needs new hashes below.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
PACKAGE="@expo-google-fonts/open-sans@0.4.2"
DEST="$ROOT/assets/fonts"

# sha256 of each file inside the package, and the name it gets here.
FILES=(
  "400Regular/OpenSans_400Regular.ttf OpenSans-Regular.ttf 33e93bec67d91c396876db50694213802a39e43a911bb5c22322f0dbdf4d5e43"
  "500Medium/OpenSans_500Medium.ttf OpenSans-Medium.ttf 23e3e3945f88eaeb3152fc70eab7377e0c76f3a3c28f2f24b041f87fb8b001a3"
  "600SemiBold/OpenSans_600SemiBold.ttf OpenSans-SemiBold.ttf 126a7c4db92d11e83360fb8cb120b880a5a619845fd545a7556d41e96d1aa9e7"
  "700Bold/OpenSans_700Bold.ttf OpenSans-Bold.ttf 5f4c6f0c6beae94863a099a7a538059c480f91587f1abffc06552e9fa3a44f40"
  "LICENSE_FONT OFL.txt fbbbcfef55318de350562559b671360de6d597112ecc5c73881b05092db89602"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# npm pack checks the tarball against the registry's integrity hash.
(cd "$work" && npm pack --silent "$PACKAGE" > tarball.txt)
tar -xzf "$work/$(tail -n 1 "$work/tarball.txt")" -C "$work"

grep -q "SIL OPEN FONT LICENSE Version 1.1" "$work/package/LICENSE_FONT" \
  || { echo "licence is not the SIL Open Font Licence 1.1" >&2; exit 1; }

mkdir -p "$DEST"
for entry in "${FILES[@]}"; do
  read -r source target hash <<< "$entry"
  echo "$hash  $work/package/$source" | sha256sum --check --quiet \
    || { echo "unexpected contents: $source" >&2; exit 1; }
  cp "$work/package/$source" "$DEST/$target"
  echo "assets/fonts/$target"
done
