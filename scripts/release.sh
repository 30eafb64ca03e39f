#!/usr/bin/env bash
# Builds the Windows plug-in in both word sizes and packs each plug-in folder
# (Tonmark.dll, default.fxb, the skins and their wizard presets):
#   build/win32/Tonmark-<version>-win32.zip   32-bit VST 2
#   build/win64/Tonmark-<version>-win64.zip   64-bit VST 2
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
for word in win32 win64; do
  case $word in
    win32) toolchain=mingw-i686.cmake ;;
    win64) toolchain=mingw-x86_64.cmake ;;
  esac
  cmake -S . -B "build/$word" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" -DTONMARK_BENCH=OFF
  cmake --build "build/$word" -j "$(nproc)" --target release
done
