#!/usr/bin/env bash
# The main command: installs what is missing, builds the plug-in and its
# tools, and runs the built-in demo through the plug-in as a host would.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
if [ -x build/release/tools/tonmark-render ]; then
  exec build/release/tools/tonmark-render "$@"
else
  exec build/release/tools/tonmark-probe "$@"
fi
