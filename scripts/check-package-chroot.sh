#!/usr/bin/env bash
# A check, made by hand (not part of the test command; needs root and
# Debian's archive, and takes a few minutes the first time): the Debian
# package installed on a clean machine, a minimal debootstrap chroot of the
# build's own, with Debian's Ardour and no setting of Ardour's changed.
#  1. A new session of Ardour's Lua session tool lists Tonmark as LV2 (the
#     bundle in /usr/lib/lv2), and its VST 2 path holds /usr/lib/vst.
#  2. Ardour's own VST 2 and VST 3 scanner programs load the installed
#     /usr/lib/vst/Tonmark/Tonmark.so and /usr/lib/vst3/Tonmark.vst3 and
#     write their entries into Ardour's plug-in cache (emptied first).
#  3. A second new session, which reads that cache for what it finds on its
#     default paths, lists Tonmark as VST 2 and as VST 3 as well as LV2.
#  4. tonmark-probe loads the installed VST 2 library.
# Ardour starts its scanners with its own libraries on LD_LIBRARY_PATH (its
# launcher sets /usr/lib/ardour7); started by hand they need the same.
# They need no display, /dev/shm or /tmp of their own.
#   scripts/check-package-chroot.sh [BUILD_DIR]     (default build/release)
# The chroot stays in BUILD_DIR/chroot for the next run (delete it to start
# afresh); the package is installed and removed again on every run, and the
# mounts made here are undone on exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "check-package-chroot: needs root (debootstrap, chroot)" >&2; exit 2; }
deb=$(ls "$build"/tonmark_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "check-package-chroot: no package in $build (scripts/check-package.sh first)" >&2; exit 1; }
chroot_dir="$build/chroot"
. /etc/os-release
# The archive this machine installs from.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null | grep -v security | grep /debian | head -1)
if [ ! -x "$chroot_dir/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase "$VERSION_CODENAME" "$chroot_dir" "${mirror%/}"
fi
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
}
trap cleanup EXIT
# dev/pts for apt's log; the rest for the programs' own needs.
for m in proc sys dev dev/pts; do mount --bind "/$m" "$chroot_dir/$m"; mounted+=("$chroot_dir/$m"); done
cp "$deb" "$chroot_dir/tmp/tonmark.deb"
run() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
run apt-get install -y -q --no-install-recommends ardour /tmp/tonmark.deb >/dev/null
# Ardour's own plug-in list in a new session of the dummy backend: what
# it found of Tonmark, by format, and the VST 2 path it scans.
cat > "$chroot_dir/tmp/scan.lua" <<'LUA'
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session("/tmp/tonmark-scan/session", "scan", 48000))
local formats = { [ARDOUR.PluginType.LV2] = "LV2", [ARDOUR.PluginType.LXVST] = "VST2",
                  [ARDOUR.PluginType.VST3] = "VST3" }
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if string.find(p.name, "Tonmark") then
    print("found", formats[p.type] or tostring(p.type), p.name, p.unique_id, p.path)
  end
end
print("lxvst-path", ARDOUR.config():get_plugin_path_lxvst())
close_session()
LUA
session() {
  rm -rf "$chroot_dir/tmp/tonmark-scan"
  run timeout 300 ardour7-lua /tmp/scan.lua 2>&1 || true
}
has() { grep -q "^found $2 .*Tonmark" <<<"$1"; }
fail() { printf '%s\n' "$out" | tail -20 >&2; echo "check-package-chroot: $*" >&2; exit 1; }
# Ardour's plug-in cache (VST 2 and VST 3 entries) and settings start empty.
rm -rf "$chroot_dir/root/.cache/ardour7" "$chroot_dir/root/.config/ardour7"

echo "== a new session, before any VST scan"
out=$(session)
printf '%s\n' "$out" | grep -E '^(found|lxvst-path)' || true
grep -q '^lxvst-path.*:/usr/lib/vst\(:\|$\)' <<<"$out" \
  || fail "/usr/lib/vst is not on Ardour's VST 2 path"
has "$out" LV2 || fail "Ardour did not find Tonmark as LV2"

echo "== Ardour's VST 2 and VST 3 scanners on the installed plug-ins"
scanner() {
  local tool=$1 target=$2 log
  log=$(run env LD_LIBRARY_PATH=/usr/lib/ardour7 "/usr/lib/ardour7/$tool" --force "$target" 2>&1) \
    || { printf '%s\n' "$log" >&2; echo "check-package-chroot: $tool failed on $target" >&2; exit 1; }
  printf '%s\n' "$log" | grep -E 'Found Plugin|Saved .* cache' \
    || { printf '%s\n' "$log" >&2; echo "check-package-chroot: $tool found nothing in $target" >&2; exit 1; }
}
scanner ardour-vst-scanner /usr/lib/vst/Tonmark/Tonmark.so
scanner ardour-vst3-scanner /usr/lib/vst3/Tonmark.vst3

echo "== a new session after the scan"
out=$(session)
printf '%s\n' "$out" | grep -E '^found' || true
for format in LV2 VST2 VST3; do
  has "$out" "$format" || fail "Ardour did not list Tonmark as $format after the scan"
done
[ ! -e "$chroot_dir/root/.config/ardour7/config" ] || fail "Ardour's settings file was written (the check wants none)"

echo "== tonmark-probe"
run tonmark-probe | head -3
run apt-get remove -y -q tonmark >/dev/null
echo "check-package-chroot: Ardour finds Tonmark as LV2, VST 2 and VST 3 with no setting"
