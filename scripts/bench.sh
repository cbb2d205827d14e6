#!/usr/bin/env bash
# Builds and runs the benchmarks: the DSP engine beside FFTW3f, then the whole
# plug-in beside Rubber Band, then what idle instances cost, then the sound
# quality of one harmony voice.
# Extra arguments go to the engine benchmark (for example
# --benchmark_filter=FFTPair).
set -euo pipefail
# Its own build folder (benchmarks on, tests off), chosen before common.sh
# picks the default one, so the test build keeps its tests.
BUILD_DIR="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-bench}"
source "$(dirname "$0")/common.sh"

install_packages
configure -DPOLYVOXETER_BUILD_BENCHMARKS=ON -DPOLYVOXETER_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --target polyvoxeter_dsp_bench polyvoxeter_processor_bench polyvoxeter_idle_bench \
    polyvoxeter_voice_quality

"$BUILD_DIR/bench/polyvoxeter_dsp_bench" "$@"
"$BUILD_DIR/bench/polyvoxeter_processor_bench" --seconds 20
"$BUILD_DIR/bench/polyvoxeter_idle_bench" --instances 50 --seconds 20
"$BUILD_DIR/bench/polyvoxeter_voice_quality"
