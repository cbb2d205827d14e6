#!/usr/bin/env bash
# Sanitizer run: builds the test programs, the renderer, the stress program
# (and under asan the host check) with a sanitizer in a build folder of its
# own, runs the test programs and the stress program, and fails on any failed
# test or stress run and on any sanitizer report. CI does not run this.
#
#   ./scripts/sanitize.sh asan   AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
#                                (clang, JUCE instrumented too; build-asan/)
#   ./scripts/sanitize.sh tsan   ThreadSanitizer (our code instrumented, JUCE as in Release; build-tsan/)
#
# Known reports inside JUCE are suppressed by tests/sanitizers/*.supp, each
# entry with its reason; nothing of ours is. Every report goes to a file in
# BUILD/sanitizer-reports/, so a report from a process whose exit status a test
# does not look at (the renderer run by its tests) still fails the run.
#
# Environment: STRESS_SECONDS (per stress configuration, default 20),
# JOBS (default 2), SANITIZE_BUILD_DIR, SANITIZE_HOSTCHECK=0 (asan without the
# host check, which compiles JUCE's hosting code a second time).
set -euo pipefail
source "$(dirname "$0")/common.sh"
{ # the whole script is read before it runs, so editing it meanwhile is harmless

mode="${1:-asan}"
case "$mode" in
  asan) sanitizers="address,undefined" ;;
  tsan) sanitizers="thread" ;;
  *) echo "usage: $0 [asan|tsan]" >&2; exit 2 ;;
esac

BUILD_DIR="${SANITIZE_BUILD_DIR:-$ROOT/build-$mode}"
JOBS="${JOBS:-2}"
STRESS_SECONDS="${STRESS_SECONDS:-20}"
supp="$ROOT/tests/sanitizers"
reports="$BUILD_DIR/sanitizer-reports"
flags="-fsanitize=$sanitizers -fno-omit-frame-pointer"
started=$(date +%s)

# Reports go to files (one per process that reports); exit code 23 tells a
# sanitizer's exit from a program's own failure.
common="exitcode=23:log_path=$reports/report:print_suppressions=0:symbolize=1"
export ASAN_OPTIONS="$common:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="$common:suppressions=$supp/lsan.supp"
export UBSAN_OPTIONS="$common:halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="$common:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

install_packages
mkdir -p "$BUILD_DIR"
if [ "$mode" = asan ]; then
  # Everything instrumented, JUCE included: its reports are suppressed by name.
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers -shared-libsan" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$sanitizers -shared-libsan" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=$sanitizers -shared-libsan" \
    > "$BUILD_DIR/configure.log" || { cat "$BUILD_DIR/configure.log"; exit 1; }
  # One shared runtime for the programs and the plug-in modules they load
  # (JUCE links modules with --no-undefined, so they cannot leave the
  # sanitizer's symbols to the program): the build's LV2 helper, the tests
  # and the host check find it here.
  export LD_LIBRARY_PATH="$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
else
  # Our code instrumented, JUCE as in the Release build (from ccache, so the
  # build takes minutes, not the hour an instrumented JUCE takes on two cores).
  # Every access to our data is seen; JUCE's own internals are not checked.
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PROJECT_INCLUDE="$supp/OwnCodeOnly.cmake" \
    -DPOLYVOXETER_OWN_CODE_FLAGS="$flags -g -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
    > "$BUILD_DIR/configure.log" || { cat "$BUILD_DIR/configure.log"; exit 1; }
fi

# The three test programs, the renderer the render tests start, and the stress
# program. The host check (which loads the VST3 and LV2 builds through JUCE's
# hosting code, a second JUCE build) runs under asan only: it plays on one
# thread, so ThreadSanitizer has nothing to find there. The Standalone app and
# the benchmarks are left out.
targets=(polyvoxeter_dsp_tests polyvoxeter_tests polyvoxeter_render_tests polyvoxeter-render polyvoxeter_stress)
hostcheck=0
if [ "$mode" = asan ] && [ "${SANITIZE_HOSTCHECK:-1}" = 1 ]; then
  hostcheck=1
  targets+=(polyvoxeter_hostcheck polyvoxeter_reference_render VexilorPolyvoxeter_VST3 VexilorPolyvoxeter_LV2)
fi
mkdir -p "$reports"
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"
built=$(date +%s)

# The build runs JUCE's LV2 helper; only what the runs below report counts.
rm -f "$reports"/report.*
status=0

# Each test program runs whole, in one process: the sanitizers slow every test
# several times over, past the per-test time limits CTest applies.
echo
echo "== $mode: test suite"
for suite in tests/polyvoxeter_dsp_tests tests/processor/polyvoxeter_tests tests/tools/polyvoxeter_render_tests; do
  echo "-- $suite"
  (cd "$BUILD_DIR/$(dirname "$suite")" && "./$(basename "$suite")" --gtest_brief=1) || status=1
done
if [ "$hostcheck" = 1 ]; then
  echo "-- host check"
  ctest --test-dir "$BUILD_DIR" -R '^HostCheck' --output-on-failure || status=1
fi
suite_done=$(date +%s)

echo
echo "== $mode: stress program, $STRESS_SECONDS s per configuration"
stress="$BUILD_DIR/tests/stress/polyvoxeter_stress"
for configuration in \
  "--layout stereo --rate 48000 --block 512" \
  "--layout mono --rate 44100 --block 1-2048" \
  "--layout mono-stereo --rate 96000 --block 16-4096 --seed 2" \
  "--layout stereo --rate 48000 --block 256 --workers 2 --seed 3"; do
  # shellcheck disable=SC2086
  "$stress" $configuration --seconds "$STRESS_SECONDS" || status=1
done
finished=$(date +%s)

shopt -s nullglob
found=("$reports"/report.*)
if [ ${#found[@]} -gt 0 ]; then
  echo
  echo "== $mode: ${#found[@]} sanitizer report file(s) in $reports:"
  for report in "${found[@]}"; do
    echo "--- $report"
    head -n 60 "$report"
  done
  status=1
fi

echo
echo "== $mode: build $((built - started)) s, suite $((suite_done - built)) s, stress $((finished - suite_done)) s"
if [ "$status" -eq 0 ]; then
  echo "== $mode: clean (no sanitizer reports, every test passed, every stress run clean)"
else
  echo "== $mode: FAILED"
fi
exit "$status"
}
