#!/usr/bin/env bash
# The least time per sample that the chain's compiled hot loops need on this
# core if nothing but issue ports limited them (a throughput floor), to set
# beside the measured ns/sample. Method:
#   1. callgrind counts how often each instruction of the chain runs
#      (chain_timing --callgrind, this tree, 44.1 kHz, block 512);
#   2. objdump finds the loops in the chain's functions (backward branches);
#      a loop's iterations per sample is its branch's count over the samples;
#   3. llvm-mca gives each loop body's block reciprocal throughput (cycles an
#      iteration when iterations overlap freely) and its port pressure;
#   4. a timed chain of dependent one-cycle adds gives the clock.
# Instructions outside the analysed loops are charged at the dispatch width.
# llvm-mca is a model of the core, not the core: its figures are a floor
# under its assumptions (no cache misses, perfect branch prediction, ideal
# scheduling), not a measurement.
#   bench/throughput_floor.sh [BUILD_DIR] [SAMPLES] [MCPU]
# BUILD_DIR defaults to build/release (Release, chain_timing built); MCPU to
# znver5 on CPU family 26, znver4 on 25, znver2 on 23, else native.
set -euo pipefail
build=${1:-build/release}
samples=${2:-44100}
here=$(cd "$(dirname "$0")" && pwd)
timing="$build/bench/chain_timing"
[ -x "$timing" ] || { echo "throughput_floor.sh: no $timing (build the chain_timing target)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "throughput_floor.sh: valgrind is not installed" >&2; exit 1; }
mca=""
for c in llvm-mca-19 /usr/lib/llvm-19/bin/llvm-mca llvm-mca; do
  if command -v "$c" >/dev/null; then mca=$(command -v "$c"); break; fi
done
[ -n "$mca" ] || { echo "throughput_floor.sh: llvm-mca is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }
family=$(awk -F: '/^cpu family/ {gsub(/ /, "", $2); print $2; exit}' /proc/cpuinfo)
case "$family" in 26) def=znver5 ;; 25) def=znver4 ;; 23) def=znver2 ;; *) def=native ;; esac
mcpu=${3:-$def}
cpus=$("$mca" -mcpu=help </dev/null 2>&1 || true)
grep -qw -- "$mcpu" <<<"$cpus" || [ "$mcpu" = native ] ||
  { echo "throughput_floor.sh: $mca does not know -mcpu=$mcpu" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The clock: 1000 dependent integer adds (one cycle each) a pass, thread CPU
# time, best of seven runs; a chain of double-precision adds beside it shows
# that instruction's latency in cycles. Measured before and after the timed
# chain run, so that the two clocks bracket it.
cat >"$out/clock.c" <<'C'
#include <stdio.h>
#include <time.h>
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}
#define A10 "add $1, %0\n\t" "add $1, %0\n\t" "add $1, %0\n\t" "add $1, %0\n\t" "add $1, %0\n\t" \
            "add $1, %0\n\t" "add $1, %0\n\t" "add $1, %0\n\t" "add $1, %0\n\t" "add $1, %0\n\t"
#define A100 A10 A10 A10 A10 A10 A10 A10 A10 A10 A10
#define F10 "addsd %1, %0\n\t" "addsd %1, %0\n\t" "addsd %1, %0\n\t" "addsd %1, %0\n\t" "addsd %1, %0\n\t" \
            "addsd %1, %0\n\t" "addsd %1, %0\n\t" "addsd %1, %0\n\t" "addsd %1, %0\n\t" "addsd %1, %0\n\t"
#define F100 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10
static double chain(int fp) {
  const long passes = 400000;
  double best = 1e9;
  for (int run = 0; run < 7; ++run) {
    unsigned long x = 0;
    double d = 0.0, one = 1.0;
    double t0 = now();
    if (fp) {
      for (long i = 0; i < passes; ++i)
        __asm__ volatile(F100 F100 F100 F100 F100 F100 F100 F100 F100 F100 : "+x"(d) : "x"(one));
    } else {
      for (long i = 0; i < passes; ++i)
        __asm__ volatile(A100 A100 A100 A100 A100 A100 A100 A100 A100 A100 : "+r"(x));
    }
    double t = (now() - t0) / (passes * 1000.0);
    if (fp ? d != passes * 1000.0 : x != passes * 1000UL) return -1.0;
    if (t < best) best = t;
  }
  return best * 1e9;
}
int main(void) {
  double add = chain(0), addsd = chain(1);
  if (add <= 0.0 || addsd <= 0.0) return 1;
  printf("%.4f %.4f\n", add, addsd);
  return 0;
}
C
cc -O2 -o "$out/clock" "$out/clock.c"
clock_before=$("$out/clock")
"$timing" --rounds 11 >"$out/timing" 2>&1 || { cat "$out/timing" >&2; exit 1; }
clock_after=$("$out/clock")

for distort in 0 1; do
  valgrind --tool=callgrind --instr-atstart=no --dump-instr=yes --dump-line=no \
    --callgrind-out-file="$out/cg.$distort" \
    "$timing" --callgrind current 44100 512 "$distort" "$samples" >"$out/cg.$distort.log" 2>&1 ||
    { cat "$out/cg.$distort.log" >&2; exit 1; }
done
objdump -d --no-show-raw-insn -C "$timing" >"$out/dis"

python3 "$here/throughput_floor.py" --mca "$mca" --mcpu "$mcpu" --clock $clock_before $clock_after --timing "$out/timing" \
  --dis "$out/dis" --work "$out" \
  --run clean "$out/cg.0" "$out/cg.0.log" --run distorted "$out/cg.1" "$out/cg.1.log"
