#!/usr/bin/env bash
# The main command: installs what is missing, builds the plug-in and its
# tools, and runs the built-in demo through the plug-in as a host would.
# With arguments, they go to tonmark-render instead of the demo's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
render=build/release/tools/tonmark-render
if [ $# -gt 0 ]; then
  exec "$render" "$@"
fi
mkdir -p build/demo
if [ -f build/release/Tonmark/default.fxb ]; then
  # The factory bank is there: the riff through each of its programs.
  "$render" --all-programs build/demo --tail 1
else
  "$render" -o build/demo/demo.wav --tail 1
fi
echo "demo: listen to the files in build/demo/"
