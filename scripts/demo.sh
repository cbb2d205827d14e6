#!/usr/bin/env bash
# Installs what is needed, builds the plug-in and shows where the bundles are.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
cmake --build "$BUILD_DIR" --target VexilorPolyvoxeter_VST3 VexilorPolyvoxeter_LV2 VexilorPolyvoxeter_Standalone

artefacts="$BUILD_DIR/VexilorPolyvoxeter_artefacts/Release"
echo
echo "Built:"
echo "  VST3:       $artefacts/VST3/VexilorPolyvoxeter.vst3"
echo "  LV2:        $artefacts/LV2/VexilorPolyvoxeter.lv2"
echo "  Standalone: $artefacts/Standalone/VexilorPolyvoxeter"
