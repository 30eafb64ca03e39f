#!/usr/bin/env bash
# Renders the shared test signal through the VST 3 bundle (or the LV2
# bundle) in a headless Ardour session (Debian's ardour: ardour7-lua with the
# "None (Dummy)" backend), the bundle found in the session's ~/.vst3 (or
# ~/.lv2) with no setting, and compares the export with the VST 2 module's
# render of the same signal, sample for sample.
#   tests/vst3/ardour_render.sh [BUILD_DIR] [SECONDS] [VST3|LV2]
# BUILD_DIR defaults to build/release (it must hold the bundle and
# tests/vst3/vst3_ardour_compare); SECONDS of signal, 4 by default.
# Ardour runs the plug-in on silence from the session's start until the
# export rolls; the test signal generator (ardour/tonmark_test_signal.lua)
# counts those frames (the plug-in, added just after it, may have missed a
# few engine cycles of them) and the VST 2 render runs as many first.
# Exits 77 (a skip) when Ardour is not installed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-4}
format=${3:-VST3}
lua=$(command -v ardour7-lua || true)
scanner=
for candidate in /usr/lib/ardour*/ardour-vst3-scanner; do
  [ -x "$candidate" ] && scanner=$candidate
done
if [ -z "$lua" ] || { [ "$format" = VST3 ] && [ -z "$scanner" ]; }; then
  echo "ardour_render: Ardour (Debian's ardour package) is not installed" >&2
  exit 77
fi
case $format in
  VST3) bundle=$build/Tonmark.vst3 user=.vst3 ;;
  LV2) bundle=$build/Tonmark.lv2 user=.lv2 ;;
  *) echo "ardour_render: no format $format (VST3 or LV2)" >&2; exit 2 ;;
esac
compare=$build/tests/vst3/vst3_ardour_compare
[ -d "$bundle" ] || { echo "ardour_render: no bundle at $bundle" >&2; exit 1; }
[ -x "$compare" ] || { echo "ardour_render: no $compare (build the target vst3_ardour_compare)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tonmark-ardour.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Ardour's home, configuration and cache are the script's own: the bundle is
# the one plug-in in its ~/.vst3 or ~/.lv2 (beside Debian's in /usr/lib/lv2),
# the generator its one script, the export preset (32-bit float WAV, no
# dither, no normalising) its one preset.
mkdir -p "$work/home/$user" "$work/config/ardour7/scripts" "$work/config/ardour7/export" "$work/out"
ln -s "$bundle" "$work/home/$user/$(basename "$bundle")"
cp "$here/ardour/tonmark_test_signal.lua" "$work/config/ardour7/scripts/"
cp "$here/ardour/preset.xml" "$work/config/ardour7/export/tonmark.preset"
preset=$(sed -n 's/.*<ExportPreset id="\([^"]*\)".*/\1/p' "$here/ardour/preset.xml")
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
unset LV2_PATH

# Ardour knows the VST 3 plug-ins its scanner put in its cache.
if [ "$format" = VST3 ] &&
  ! LD_LIBRARY_PATH="$(dirname "$scanner")" timeout -k 10 120 "$scanner" -q "$work/home/$user/Tonmark.vst3" </dev/null >"$work/scan.log" 2>&1; then
  cat "$work/scan.log" >&2
  echo "ardour_render: the scanner failed on $bundle" >&2
  exit 1
fi

# Ardour's Lua tool has been seen to abort while it tears the session down,
# after the export is complete ("double free or corruption"). An export that
# the session reported done (its lines are flushed before the teardown) is
# compared all the same; a session that did not get that far is tried once
# more before the test fails. Each session has a deadline of its own (one
# takes seconds, well under a minute on a busy two-core machine), so that a
# hung first one leaves time for the second within the test's timeout.
frames=$((seconds * 48000))
for attempt in 1 2; do
  # A fresh session each time (a session of the name that exists would not
  # be created).
  rm -rf "$work/out" && mkdir "$work/out"
  TONMARK_ARDOUR_DIR="$work/out" TONMARK_ARDOUR_FRAMES=$frames TONMARK_ARDOUR_PRESET=$preset \
    TONMARK_ARDOUR_FORMAT=$format timeout -k 10 120 "$lua" "$here/ardour/render_session.lua" </dev/null \
    >"$work/session.log" 2>&1
  status=$?
  case $status in
    124 | 137) echo "ardour_render: the Ardour session did not end within 120 s (attempt $attempt)" >&2 ;;
  esac
  if [ "$status" -ne 0 ] && grep -q '^exported' "$work/session.log"; then
    echo "ardour_render: Ardour ended with status $status after the export was done; comparing the export" >&2
    status=0
  fi
  [ "$status" -eq 0 ] && break
  echo "ardour_render: the Ardour session failed (status $status, attempt $attempt)" >&2
done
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
