#!/usr/bin/env bash
# Instructions per sample of the whole chain, this tree against the reference
# tree, counted by callgrind: a view of the cost that the machine's load does
# not move (instructions, not time: a change that shortens dependency chains
# without removing instructions does not show here).
#   bench/callgrind.sh [BUILD_DIR] [SAMPLES]
# BUILD_DIR defaults to build/release; its chain_timing needs a reference
# (TONMARK_BENCH_REFERENCE).
set -euo pipefail
build=${1:-build/release}
samples=${2:-44100}
timing="$build/bench/chain_timing"
[ -x "$timing" ] || { echo "callgrind.sh: no $timing (build the chain_timing target)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {  # tree rate block distort
  local file="$out/$1-$2-$3-$4"
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$file" \
    "$timing" --callgrind "$1" "$2" "$3" "$4" "$samples" >"$file.log" 2>&1 ||
    { cat "$file.log" >&2; exit 1; }
  local n ir
  n=$(awk '/^samples/ {print $2}' "$file.log")
  ir=$(awk '/^totals:/ {print $2}' "$file")
  awk -v ir="$ir" -v n="$n" 'BEGIN {printf "%.1f", ir / n}'
}
printf '%-6s %-6s %-8s %14s %14s %8s\n' rate block distort "instr/sample" reference ratio
for rate in 44100 96000; do
  for block in 64 512; do
    for distort in 0 1; do
      cur=$(count current $rate $block $distort)
      ref=$(count reference $rate $block $distort)
      printf '%-6s %-6s %-8s %14s %14s %8s\n' $rate $block $([ $distort = 1 ] && echo on || echo off) \
        "$cur" "$ref" "$(awk -v a="$cur" -v b="$ref" 'BEGIN {printf "%.3f", a / b}')"
    done
  done
done
