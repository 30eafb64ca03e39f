#!/usr/bin/env bash
# Renders the shared test signal through the LV2 bundle in a headless Ardour
# session (Debian's ardour: ardour7-lua with the "None (Dummy)" backend), the
# bundle found in the session's ~/.lv2 with no setting, and compares the
# export with the VST 2 module's render sample for sample. The session, the
# signal generator and the comparison are those of the VST 3 render
# (tests/vst3/ardour_render.sh), with the LV2 plug-in in place of the VST 3.
#   tests/lv2/ardour_render.sh [BUILD_DIR] [SECONDS]
# Exits 77 (a skip) when Ardour is not installed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
vst3=$root/tests/vst3
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-4}
lua=$(command -v ardour7-lua || true)
if [ -z "$lua" ]; then
  echo "ardour_render: Ardour (Debian's ardour package) is not installed" >&2
  exit 77
fi
bundle=$build/Tonmark.lv2
compare=$build/tests/vst3/vst3_ardour_compare
[ -f "$bundle/manifest.ttl" ] || { echo "ardour_render: no bundle at $bundle" >&2; exit 1; }
[ -x "$compare" ] || { echo "ardour_render: no $compare (build the target vst3_ardour_compare)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tonmark-ardour-lv2.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Ardour's home, configuration and cache are the script's own: the bundle is
# the one plug-in in its ~/.lv2, beside Debian's in /usr/lib/lv2.
mkdir -p "$work/home/.lv2" "$work/config/ardour7/scripts" "$work/config/ardour7/export" "$work/out"
ln -s "$bundle" "$work/home/.lv2/Tonmark.lv2"
cp "$vst3/ardour/tonmark_test_signal.lua" "$work/config/ardour7/scripts/"
cp "$vst3/ardour/preset.xml" "$work/config/ardour7/export/tonmark.preset"
preset=$(sed -n 's/.*<ExportPreset id="\([^"]*\)".*/\1/p' "$vst3/ardour/preset.xml")
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
unset LV2_PATH

frames=$((seconds * 48000))
. "$vst3/ardour/run_session.sh"
TONMARK_ARDOUR_DIR="$work/out" TONMARK_ARDOUR_FRAMES=$frames TONMARK_ARDOUR_PRESET=$preset TONMARK_ARDOUR_FORMAT=LV2 \
  run_session "$lua" "$work"
silent=$(sed -n 's/^silent frames:[[:space:]]*\([0-9]*\).*/\1/p' "$work/session.log")
cycle=$(sed -n 's/^cycle:[[:space:]]*\([0-9]*\).*/\1/p' "$work/session.log")
wav=$(find "$work/out" -maxdepth 1 -name '*.wav' | head -n 1)
if [ "$status" -ne 0 ] || [ -z "$silent" ] || [ -z "$cycle" ] || [ -z "$wav" ]; then
  grep -v '^\[ERROR\]: Ignored format' "$work/session.log" >&2
  echo "ardour_render: the Ardour session did not render (status $status)" >&2
  exit 1
fi
grep '^tonmark:' "$work/session.log"
echo "Ardour ran the generator on $silent frames of silence (the plug-in on as many, or a few" \
  "$cycle-frame cycles fewer), then rendered $frames frames"
"$compare" "$wav" 0 --after-silence "$silent" "$cycle"
