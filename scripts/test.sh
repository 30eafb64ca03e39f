#!/usr/bin/env bash
# The test command: installs what is missing, builds every configuration and
# passes its tests.
#   1. Linux x86-64 release build, all tests, and the Debian package
#      checked by lintian (scripts/check-package.sh)
#   2. the same under AddressSanitizer and UndefinedBehaviorSanitizer (with
#      float-cast-overflow)
#   3. the parameter hand-over tests under ThreadSanitizer (clang), the real
#      effect with its editor among them
#   4. the 32-bit Windows build (mingw-w64), its tests under wine, headless
#      (the window tests in a private Xvfb, scripts/wine-window-run.sh)
#   5. the 64-bit Windows build: what differs with the word size (the
#      module, its exports and imports, the golden output hashes, the core,
#      the window tests) and the VST 3 bundle, under 64-bit wine
#   6. the libFuzzer targets (clang), each run briefly on its corpus
# TONMARK_JOBS sets the parallel jobs (default: every core).
# Set TONMARK_STAGES to a subset ("release asan tsan win32 win64 fuzz") to run
# fewer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# No test shows anything on the caller's screen: the window tests start X
# servers of their own.
unset DISPLAY

# What the stages need; the bench analyses (valgrind, llvm-mca) are not run here.
"$root/scripts/install-deps.sh" tests windows

jobs=${TONMARK_JOBS:-$(nproc)}
stages=${TONMARK_STAGES:-release asan tsan win32 win64 fuzz}
ctest_args=(--no-tests=error --output-on-failure -j "$jobs")

stage() { echo; echo "=== $* === (at ${SECONDS}s)"; }
has_stage() { [[ " $stages " == *" $1 "* ]]; }

if has_stage release; then
  stage "Linux release build and tests"
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release -j "$jobs"
  ctest --test-dir build/release "${ctest_args[@]}"
  stage "Debian package and lintian"
  scripts/check-package.sh build/release
fi

if has_stage asan; then
  stage "Linux build under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTONMARK_SANITIZE=ON -DTONMARK_BENCH=OFF
  cmake --build build/asan -j "$jobs"
  # intercept_tls_get_addr=0: GCC 12's sanitizer runtime can take the dynamic
  # TLS block of a loaded library (the plug-in a tool loads) for one of an
  # old glibc and read a range that is no memory from it; the leak checker's
  # tracer then crashes at the program's exit before it reports anything
  # (tonmark-render run as a program, as the exit-status test runs it).
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan "${ctest_args[@]}" -LE no-sanitizer
fi

if has_stage tsan; then
  stage "Parameter hand-over under ThreadSanitizer"
  CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTONMARK_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
  cmake --build build/tsan -j "$jobs" --target dsp_handover_tests skin_editor_tests effect_thread_tests \
    clap_thread_tests dsp_tuner_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/dsp/dsp_handover_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/dsp/dsp_tuner_tests \
    --gtest_filter='SampleRing.*'
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/skin_editor/skin_editor_tests \
    --gtest_filter='SkinEditorThreads.*:ParameterHandover.*'
  # The real effect with its editor: an audio thread and three writers.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/plugin/effect_thread_tests
  # The CLAP plug-in: its audio thread against its main thread.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/clap/clap_thread_tests
fi

if has_stage win32; then
  stage "32-bit Windows build and its tests under wine"
  cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DTONMARK_BENCH=OFF
  cmake --build build/win32 -j "$jobs"
  export WINEPREFIX="$root/build/win32/wineprefix"
  export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
  # wine's helper processes inherit the output pipe of the first program that
  # starts them; start them here, detached, so the test runner never waits
  # on them.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1 || true
  status=0
  ctest --test-dir build/win32 "${ctest_args[@]}" || status=$?
  wineserver -k || true
  [ "$status" -eq 0 ] || exit "$status"
fi

# Starts wine's helper processes for the prefix in WINEPREFIX (made on first
# use), detached: they inherit the output pipe of the first program that
# starts them, and the test runner must never wait on them.
start_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1 || true
}

if has_stage win64; then
  stage "64-bit Windows build and its tests under 64-bit wine"
  cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DTONMARK_BENCH=OFF
  # Only what the word size can change: the rest is the 32-bit stage's.
  win64_tests=(dsp_golden_tests dspref_tests plugin_tests core_tests vst_tests platform_tests win32_window_tests
    install_tests vst3_tests vst3_editor_tests vst3_no_alloc_tests)
  win64_ctest='^(dsp_golden_tests|dspref_tests|plugin_tests|plugin_exports|core_tests|vst_tests|platform_tests|win32_window_tests|install_layout\..*|vst3_.*)$'
  cmake --build build/win64 -j "$jobs" --target Tonmark Tonmark_vst3 tonmark_skins tonmark_default_bank \
    "${win64_tests[@]}"
  (
    export WINEPREFIX="$root/build/win64/wineprefix"
    export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    start_wine
    status=0
    ctest --test-dir build/win64 "${ctest_args[@]}" -R "$win64_ctest" || status=$?
    wineserver -k || true
    exit "$status"
  )
fi

if has_stage fuzz; then
  stage "Fuzz targets (libFuzzer, brief runs on their corpora)"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTONMARK_FUZZ=ON -DTONMARK_BENCH=OFF
  cmake --build build/fuzz -j "$jobs" --target fuzzers
  ctest --test-dir build/fuzz --no-tests=ignore --output-on-failure -j "$jobs" -L fuzz
fi

echo
echo "All stages passed: $stages (${SECONDS}s)"
