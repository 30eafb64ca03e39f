#!/usr/bin/env bash
# A check, made by hand (not part of the test command; needs root and
# Debian's archive): the Debian package installed on a clean machine, a
# minimal debootstrap chroot of the build's own, with Debian's Ardour: its
# plug-in list in a new session holds Tonmark (the LV2 bundle in
# /usr/lib/lv2) with no setting, its VST 2 path holds /usr/lib/vst, and
# tonmark-probe loads the installed VST 2 library.
#   scripts/check-package-chroot.sh [BUILD_DIR]     (default build/release)
# The chroot stays in BUILD_DIR/chroot for the next run (delete it to start
# afresh); the package is installed and removed again on every run.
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
cleanup() { for m in "${mounted[@]}"; do umount -l "$m" || true; done; }
trap cleanup EXIT
for m in proc sys dev; do mount --bind "/$m" "$chroot_dir/$m"; mounted+=("$chroot_dir/$m"); done
cp "$deb" "$chroot_dir/tmp/tonmark.deb"
run() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
run apt-get install -y -q --no-install-recommends ardour /tmp/tonmark.deb >/dev/null
# Ardour's own plug-in list in a session of the dummy backend (it lists the
# LV2 plug-ins it found), and the VST 2 path it scans (/usr/lib/vst on it).
cat > "$chroot_dir/tmp/scan.lua" <<'LUA'
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session("/tmp/tonmark-scan/session", "scan", 48000))
local found = 0
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if string.find(p.name, "Tonmark") then
    print("found", p.type, p.name, p.unique_id)
    found = found + 1
  end
end
print("lxvst-path", ARDOUR.config():get_plugin_path_lxvst())
close_session()
if found > 0 then print("ok") end
LUA
rm -rf "$chroot_dir/tmp/tonmark-scan"
out=$(run timeout 300 ardour7-lua /tmp/scan.lua 2>&1 || true)
printf '%s\n' "$out" | grep -E '^(found|lxvst-path|ok)' || true
printf '%s\n' "$out" | grep -q '^lxvst-path.*:/usr/lib/vst\(:\|$\)' \
  || { echo "check-package-chroot: /usr/lib/vst is not on Ardour's VST 2 path" >&2; exit 1; }
run tonmark-probe | head -3
run apt-get remove -y -q tonmark >/dev/null
printf '%s\n' "$out" | grep -qx ok || { printf '%s\n' "$out" | tail -20 >&2; echo "check-package-chroot: Ardour did not find Tonmark" >&2; exit 1; }
echo "check-package-chroot: Ardour finds Tonmark with no setting"
