#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
cmake --build "$BUILD_DIR"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2
