#!/usr/bin/env bash
# Runs a Windows test program under wine, headless, in the throwaway prefix
# that scripts/test.sh prepares (WINEPREFIX is set there; a default beside
# the build is used when it is not).
#   wine-run.sh [--win64] PROGRAM ARGS...
# The 32-bit build's programs run in a 32-bit prefix, the 64-bit build's
# (--win64) in a 64-bit one.
arch=win32
if [ "${1:-}" = --win64 ]; then arch=win64; shift; fi
export WINEARCH=$arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$arch" = win64 ]; then
  : "${WINEPREFIX:=${TMPDIR:-/tmp}/tonmark-wine64}"
else
  : "${WINEPREFIX:=${TMPDIR:-/tmp}/tonmark-wine}"
fi
export WINEPREFIX
unset DISPLAY
exec wine "$@"
