#!/usr/bin/env bash
# Builds the plug-in and installs its folder, Tonmark (the VST 2 and CLAP
# libraries, default.fxb, the skins and their wizard presets), where Linux
# VST 2 hosts look for plug-ins, the VST 3 bundle where VST 3 hosts look,
# links the CLAP library from where CLAP hosts look (it finds its folder
# through the link), and installs the LV2 bundle where LV2 hosts look:
#   scripts/install.sh                   installs ~/.vst/Tonmark, ~/.vst3/Tonmark.vst3 and
#                                        ~/.lv2/Tonmark.lv2, links ~/.clap/Tonmark.clap
#   scripts/install.sh --dest DIR        installs DIR/Tonmark
#   scripts/install.sh --vst3-dest DIR   installs DIR/Tonmark.vst3
#   scripts/install.sh --clap-dest DIR   links DIR/Tonmark.clap
#   scripts/install.sh --lv2-dest DIR    installs DIR/Tonmark.lv2
# and installs the program tonmark with its data in ~/.local (bin/tonmark,
# share/tonmark) and a desktop entry.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

dest="${HOME}/.vst"
vst3_dest="${HOME}/.vst3"
clap_dest="${HOME}/.clap"
lv2_dest="${HOME}/.lv2"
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
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "install.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
cmake --install build/release --component plugin --prefix "$dest"
echo "Installed $dest/Tonmark"
cmake --install build/release --component vst3 --prefix "$vst3_dest"
echo "Installed $vst3_dest/Tonmark.vst3"
if [ -f "$dest/Tonmark/Tonmark.clap" ]; then
  mkdir -p "$clap_dest"
  ln -sfn "$(cd "$dest/Tonmark" && pwd)/Tonmark.clap" "$clap_dest/Tonmark.clap"
  echo "Linked $clap_dest/Tonmark.clap"
fi
cmake --install build/release --component lv2 --prefix "$lv2_dest"
echo "Installed $lv2_dest/Tonmark.lv2"

# The program of its own, where it was built (it needs JACK).
if [ -x build/release/live/tonmark ]; then
  local_prefix="${HOME}/.local"
  cmake --install build/release --component live --prefix "$local_prefix"
  mkdir -p "$local_prefix/share/applications"
  sed "s|@TONMARK@|$local_prefix/bin/tonmark|" scripts/tonmark.desktop.in \
    > "$local_prefix/share/applications/tonmark.desktop"
  echo "Installed $local_prefix/bin/tonmark and its desktop entry"
fi
