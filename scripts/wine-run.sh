#!/usr/bin/env bash
# Runs a Windows test program under wine, headless, in the throwaway 32-bit
# prefix that scripts/test.sh prepares (WINEPREFIX is set there; a default
# beside the build is used when it is not).
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${WINEPREFIX:=${TMPDIR:-/tmp}/tonmark-wine}"
export WINEPREFIX
unset DISPLAY
exec wine "$@"
