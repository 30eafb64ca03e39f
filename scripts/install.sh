#!/usr/bin/env bash
# Builds what it installs (no tests, no benchmarks, in build/install) and
# installs it for this user, where each format's hosts look without a setting:
#   ~/.vst/Tonmark           the VST 2 library, the CLAP library, default.fxb
#                            and the skins with their wizard presets
#   ~/.clap/Tonmark.clap     a link to the CLAP library (it finds its folder
#                            through the link)
#   ~/.vst3/Tonmark.vst3     the VST 3 bundle
#   ~/.lv2/Tonmark.lv2       the LV2 bundle
#   ~/.local/bin             tonmark-render, tonmark-bank, tonmark-probe,
#                            tonmark-skin (man pages in ~/.local/share/man),
#                            and tonmark, the program of its own, with its
#                            data in ~/.local/share/tonmark and a desktop entry
# Options move one of them:
#   --dest DIR        DIR/Tonmark (VST 2; Ardour scans /usr/lib/vst, or add
#                     ~/.vst to its VST path)
#   --vst3-dest DIR   DIR/Tonmark.vst3
#   --clap-dest DIR   DIR/Tonmark.clap
#   --lv2-dest DIR    DIR/Tonmark.lv2
#   --bin-dest DIR    DIR/bin for the tools
# For a system-wide install use the Debian package (README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

dest="${HOME}/.vst"
vst3_dest="${HOME}/.vst3"
clap_dest="${HOME}/.clap"
lv2_dest="${HOME}/.lv2"
bin_prefix="${HOME}/.local"
while [ $# -gt 0 ]; do
  case "$1" in
    --dest) dest="${2:?--dest needs a folder}"; shift 2 ;;
    --dest=*) dest="${1#--dest=}"; shift ;;
    --vst3-dest) vst3_dest="${2:?--vst3-dest needs a folder}"; shift 2 ;;
    --vst3-dest=*) vst3_dest="${1#--vst3-dest=}"; shift ;;
    --clap-dest) clap_dest="${2:?--clap-dest needs a folder}"; shift 2 ;;
    --clap-dest=*) clap_dest="${1#--clap-dest=}"; shift ;;
    --lv2-dest) lv2_dest="${2:?--lv2-dest needs a folder}"; shift 2 ;;
    --lv2-dest=*) lv2_dest="${1#--lv2-dest=}"; shift ;;
    --bin-dest) bin_prefix="${2:?--bin-dest needs a folder}"; shift 2 ;;
    --bin-dest=*) bin_prefix="${1#--bin-dest=}"; shift ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) echo "install.sh: unknown argument $1 (--help lists them)" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" build
build=build/install
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONMARK_TESTS=OFF -DTONMARK_BENCH=OFF
cmake --build "$build" -j "${TONMARK_JOBS:-6}"
cmake --install "$build" --component plugin --prefix "$dest"
echo "Installed $dest/Tonmark"
if [ -f "$dest/Tonmark/Tonmark.clap" ]; then
  mkdir -p "$clap_dest"
  ln -sfn "$(cd "$dest/Tonmark" && pwd)/Tonmark.clap" "$clap_dest/Tonmark.clap"
  echo "Linked $clap_dest/Tonmark.clap"
fi
if [ -d "$build/Tonmark.vst3" ]; then
  cmake --install "$build" --component vst3 --prefix "$vst3_dest"
  echo "Installed $vst3_dest/Tonmark.vst3"
fi
if [ -d "$build/Tonmark.lv2" ]; then
  cmake --install "$build" --component lv2 --prefix "$lv2_dest"
  echo "Installed $lv2_dest/Tonmark.lv2"
fi
cmake --install "$build" --component tools --prefix "$bin_prefix"
echo "Installed the tools in $bin_prefix/bin"
# The program of its own, where it was built (it needs JACK).
if [ -x "$build/live/tonmark" ]; then
  cmake --install "$build" --component live --prefix "$bin_prefix"
  mkdir -p "$bin_prefix/share/applications"
  sed "s|@TONMARK@|$bin_prefix/bin/tonmark|" scripts/tonmark.desktop.in \
    > "$bin_prefix/share/applications/tonmark.desktop"
  echo "Installed $bin_prefix/bin/tonmark and its desktop entry"
fi
case ":$PATH:" in
  *":$bin_prefix/bin:"*) ;;
  *) echo "($bin_prefix/bin is not on your PATH: add it to run the tools by name)" ;;
esac
