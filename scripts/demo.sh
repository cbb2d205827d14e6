#!/usr/bin/env bash
# Installs what is needed, builds in Release, renders the demo phrase and the
# Scale mode melody through the plug-in into demo/ (WAV and spectrogram),
# installs the LV2 and VST3 bundles for the current user, and the factory
# presets and the user manual for the machine.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
cmake --build "$BUILD_DIR" --target polyvoxeter-render \
  VexilorPolyvoxeter_VST3 VexilorPolyvoxeter_LV2 VexilorPolyvoxeter_Standalone manual

renderer="$BUILD_DIR/tools/polyvoxeter-render"
demo="$ROOT/demo"
mkdir -p "$demo"

echo
"$renderer" --generate-demo "$demo/input.wav"
echo
"$renderer" "$demo/input.wav" "$demo/output.wav" --stereo --compensate-latency \
  --spectrogram "$demo/spectrogram.png"
echo
# A sung-like melody in A minor, the voices following it through the scale:
# an octave below, a third and a fifth above (diatonic: minor or major as the
# key has them), an octave above.
"$renderer" --generate-scale-demo "$demo/scale-input.wav"
echo
"$renderer" "$demo/scale-input.wav" "$demo/scale-output.wav" --stereo --compensate-latency \
  --set harmonyMode=Scale --set harmonyKey=A --set harmonyScale="Natural Minor" \
  --set pitch1SemiTone=-12 --set pitch2SemiTone=+4 --set pitch3SemiTone=+7 --set pitch4SemiTone=+12 \
  --spectrogram "$demo/scale-spectrogram.png"

artefacts="$BUILD_DIR/VexilorPolyvoxeter_artefacts/Release"
install_bundle() { # bundle, destination folder
  mkdir -p "$2"
  rm -rf "$2/$(basename "$1")"
  cp -R "$1" "$2/"
  echo "  $2/$(basename "$1")"
}

# The machine-wide folders need root.
install_component() {
  if [ "$(id -u)" -eq 0 ]; then
    cmake --install "$BUILD_DIR" --component "$1" > /dev/null
  else
    sudo cmake --install "$BUILD_DIR" --component "$1" > /dev/null
  fi
}

echo
echo "Installed the plug-ins for this user (hosts scan these folders):"
install_bundle "$artefacts/LV2/VexilorPolyvoxeter.lv2" "$HOME/.lv2"
install_bundle "$artefacts/VST3/VexilorPolyvoxeter.vst3" "$HOME/.vst3"

echo
echo "Installed the factory presets (the plug-in's first window copies them into"
echo "~/Documents/Tavrik/Presets/VexilorPolyvoxeter):"
install_component factory_presets
echo "  $(sed -n 's/^POLYVOXETER_FACTORY_PRESET_DIR:PATH=//p' "$BUILD_DIR/CMakeCache.txt")"

echo
echo "Installed the user manual (the plug-in's \"User Manual\" menu item opens it):"
install_component manual
echo "  $(sed -n 's/^POLYVOXETER_MANUAL_INSTALL_DIR:PATH=//p' "$BUILD_DIR/CMakeCache.txt")/VexilorPolyvoxeter Manual.pdf"

echo
echo "Demo:"
echo "  Input:       $demo/input.wav"
echo "  Output:      $demo/output.wav"
echo "  Spectrogram: $demo/spectrogram.png"
echo "  Scale mode:  $demo/scale-input.wav, $demo/scale-output.wav, $demo/scale-spectrogram.png"
echo "  Standalone:  $artefacts/Standalone/VexilorPolyvoxeter"
echo "Render your own files with: $renderer IN.wav OUT.wav [options] (--help lists them)"
