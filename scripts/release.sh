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
    zip=$(ls "build/release-$w"/Tonmark-*-"$w".zip)
    listing=$(cmake -E tar tf "$zip")
    expected=(Tonmark/Tonmark.dll Tonmark/default.fxb Tonmark/LICENSE-LiberationSans.txt
      Tonmark/skin/skin.xml Tonmark/compact/skin.xml tonmark-render.exe tonmark-bank.exe
      README.txt COPYRIGHT.txt LICENSE-LiberationSans.txt)
    [ "$w" = win64 ] && expected+=(Tonmark.vst3/Contents/x86_64-win/Tonmark.vst3)
    for f in "${expected[@]}"; do
      grep -qx "$f" <<<"$listing" || { echo "release.sh: $f is missing from $zip" >&2; exit 1; }
    done
    echo "release.sh: $zip holds the plug-in folder, the tools, README.txt and the licences"
  done
done
