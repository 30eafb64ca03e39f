#!/usr/bin/env bash
# Builds the Debian package from a Linux release build and checks it with
# lintian (Debian's package checker): any error fails, warnings are shown.
# Also checks that the package holds every format where Linux hosts look.
#   scripts/check-package.sh [BUILD_DIR]      (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
command -v lintian >/dev/null || { echo "check-package: lintian not found (scripts/install-deps.sh tests)" >&2; exit 1; }
rm -f "$build"/tonmark_*.deb
cmake --build "$build" --target package >/dev/null
deb=$(ls "$build"/tonmark_*.deb)
echo "check-package: $deb"
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/lib/vst/Tonmark/Tonmark.so ./usr/lib/vst/Tonmark/default.fxb \
    ./usr/lib/vst/Tonmark/Tonmark.clap ./usr/lib/clap/Tonmark.clap \
    ./usr/lib/vst3/Tonmark.vst3/Contents/x86_64-linux/Tonmark.so \
    ./usr/lib/vst3/Tonmark.vst3/Contents/Resources/default.fxb \
    ./usr/lib/lv2/Tonmark.lv2/manifest.ttl \
    ./usr/bin/tonmark-render ./usr/bin/tonmark-bank ./usr/bin/tonmark-probe ./usr/bin/tonmark-skin \
    ./usr/share/man/man1/tonmark-render.1.gz ./usr/share/man/man1/tonmark-bank.1.gz \
    ./usr/share/man/man1/tonmark-probe.1.gz ./usr/share/man/man1/tonmark-skin.1.gz \
    ./usr/share/doc/tonmark/copyright ./usr/bin/tonmark ./usr/share/man/man1/tonmark.1.gz \
    ./usr/share/tonmark/default.fxb ./usr/share/applications/tonmark.desktop; do
  grep -q " $path\( \|$\)" <<<"$contents" || { echo "check-package: $path is not in the package" >&2; exit 1; }
done
ls "$root"/resources/skins | while read -r skin; do
  grep -q " ./usr/lib/vst/Tonmark/$skin/skin.xml$" <<<"$contents" \
    || { echo "check-package: skin $skin is not in the package" >&2; exit 1; }
done
# Errors fail (exit status), everything else is printed.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "check-package: lintian reports no error"
