#!/usr/bin/env bash
# Builds the Windows release in both word sizes, without tests or
# benchmarks, and packs one zip per word size: the plug-in folder Tonmark
# (Tonmark.dll, default.fxb, the skins with their wizard presets, the font's
# licence), the VST 3 bundle where the build makes one (64-bit),
# tonmark-render.exe, tonmark-bank.exe, README.txt and the licence texts:
#   build/release-win32/Tonmark-<version>-win32.zip
#   build/release-win64/Tonmark-<version>-win64.zip
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" windows
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
for word in "${@:-win32 win64}"; do
  for w in $word; do
    case $w in
      win32) toolchain=mingw-i686.cmake ;;
      win64) toolchain=mingw-x86_64.cmake ;;
      *) echo "release.sh: unknown word size $w (win32 or win64)" >&2; exit 2 ;;
    esac
    cmake -S . -B "build/release-$w" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" -DTONMARK_TESTS=OFF -DTONMARK_BENCH=OFF
    cmake --build "build/release-$w" -j "${TONMARK_JOBS:-6}" --target release
  done
done
