#!/usr/bin/env bash
# Ardour's VST 3 scanner, an independent host, must load the built bundle
# and list Tonmark with its stereo buses.
#   ardour_scan.sh BUNDLE SCRATCH
# Exits 77 (a skip) when Ardour is not installed.
set -u
bundle=$1
scratch=$2
scanner=
for candidate in /usr/lib/ardour*/ardour-vst3-scanner; do
  [ -x "$candidate" ] && scanner=$candidate
done
if [ -z "$scanner" ]; then
  echo "ardour_scan: no ardour-vst3-scanner (Debian's ardour package)" >&2
  exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch"
# The scanner writes its cache under the home and cache folders: the test's own.
out=$(HOME="$scratch" XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" \
  LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  timeout 120 "$scanner" -f -v "$bundle" </dev/null 2>&1)
status=$?
echo "$out"
[ "$status" -eq 0 ] || { echo "ardour_scan: the scanner failed ($status)" >&2; exit 1; }
fail=0
for expected in "Found Plugin: Velkora Tonmark" 'vendor="Velkora"' 'n_inputs="2" n_outputs="2"' \
    'category="Fx|Distortion"'; do
  if ! grep -qF "$expected" <<<"$out"; then
    echo "ardour_scan: expected '$expected' in the scanner's report" >&2
    fail=1
  fi
done
rm -rf "$scratch"
exit "$fail"
