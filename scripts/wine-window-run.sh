#!/usr/bin/env bash
# Runs a Windows test program that needs real windows under wine: starts a
# private Xvfb on a free display, runs the program in a wine prefix of its own
# (wine binds a prefix to the display its first program saw, and the other
# Windows tests run headless in theirs), then stops wine and Xvfb again.
#   wine-window-run.sh [--win64] PROGRAM ARGS...
#   WINE_WINDOW_PREFIX  the prefix (default: beside the other test prefix)
# --win64 runs a 64-bit build's program in a 64-bit prefix.
# Exits 77 (a skip) when Xvfb is not installed.
set -u
command -v Xvfb >/dev/null 2>&1 || { echo "wine-window-run: Xvfb is not installed" >&2; exit 77; }

arch=win32
if [ "${1:-}" = --win64 ]; then arch=win64; shift; fi
export WINEARCH=$arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$arch" = win64 ]; then default_prefix=${TMPDIR:-/tmp}/tonmark-wine64; else default_prefix=${TMPDIR:-/tmp}/tonmark-wine; fi
: "${WINE_WINDOW_PREFIX:=${WINEPREFIX:-$default_prefix}-window}"
export WINEPREFIX="$WINE_WINDOW_PREFIX"

work=$(mktemp -d "${TMPDIR:-/tmp}/tonmark-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Xvfb writes the display number it took to the descriptor given.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
read -r -t 30 display <"$work/display" || true
if [ -z "$display" ]; then
  echo "wine-window-run: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

# wine's helper processes inherit the output of the first program that
# starts them: start them here, detached, so the test runner never waits on
# them.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w
fi
# No window manager runs on this display: windows that wine would hand to one
# wait two seconds for it at every unmapping.
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
  wineserver -w
fi
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1 || true

status=0
wine "$@" || status=$?
exit "$status"
