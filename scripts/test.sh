#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
# Tests on whatever an earlier configure of this folder chose, and no green
# run without tests.
configure -DPOLYVOXETER_BUILD_TESTS=ON
cmake --build "$BUILD_DIR"
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j2
