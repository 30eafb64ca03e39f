#!/usr/bin/env bash
# run-fuzzer.sh FUZZER CORPUS_DIR WORK_DIR SECONDS
# Runs a fuzz target for a few seconds on a scratch copy of its committed
# corpus, so the committed corpus only changes when someone adds to it.
set -euo pipefail
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work"
if [ -d "$corpus" ]; then cp -r "$corpus"/. "$work"/; fi
exec "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$work"
