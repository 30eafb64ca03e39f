#!/usr/bin/env bash
# Builds the 32-bit Windows plug-in and packs its folder (Tonmark.dll,
# default.fxb, the skins and their wizard presets) into
# build/win32/Tonmark-<version>-win32.zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DTONMARK_BENCH=OFF
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
cmake --build build/win32 -j "$(nproc)" --target release
