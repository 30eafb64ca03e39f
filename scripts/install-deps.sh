#!/usr/bin/env bash
# Installs from Debian's packages what the asked-for work needs. Safe to run
# again: packages already present are left alone.
#   scripts/install-deps.sh [PURPOSE...]
#     runtime   what the installed plug-in and tools load (X11, libsndfile)
#     build     compiling the plug-in, its bundles and the tools (with runtime)
#     tests     the test command on Linux: GoogleTest, Google Benchmark, the
#               sanitizer and fuzz compiler, Xvfb, the independent hosts,
#               lintian (with build)
#     windows   the Windows cross-build and wine to run it (with build)
#     bench     the analyses in bench/ beside the timing programs: valgrind
#               (callgrind.sh), LLVM 19's llvm-mca (throughput_floor.sh)
#               (with tests)
#     all       every purpose (the default; scripts/demo.sh)
# scripts/test.sh asks for tests and windows, scripts/install.sh for build.
set -euo pipefail

runtime=(libx11-6 libxtst6 libsndfile1 libjack-jackd2-0)
build=(
  build-essential cmake ninja-build pkg-config
  libsndfile1-dev                    # tonmark-render reads and writes audio files
  libpng-dev                         # the toolkit's bitmaps
  libstb-dev fonts-liberation        # skin tools' PNG writer, the font built into the editor
  libx11-dev libxtst-dev             # the editor's window on Linux
  lv2-dev                            # the LV2 bundle's headers
  libjack-jackd2-dev                 # tonmark, the program of its own, plays through JACK
)
tests=(
  git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev llvm         # ThreadSanitizer and libFuzzer stages
  xvfb xauth x11-utils               # private X servers for the window tests
  imagemagick                        # picture comparisons
  lsp-plugins-vst ardour qtractor    # independent hosts and effects
  lilv-utils sordi liblilv-dev libsuil-dev   # the LV2 tests' host and checks
  jackd2                             # tonmark's tests on a private jackd -d dummy
  lintian                            # the Debian package's check
  dpkg-dev                           # the package's library dependencies (dpkg-shlibdeps)
)
bench=(
  valgrind                           # bench/callgrind.sh: instructions a sample
  llvm-19                            # bench/throughput_floor.sh: llvm-mca with this family's model
)
windows=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine32:i386 wine64
)

purposes=("$@")
[ ${#purposes[@]} -gt 0 ] || purposes=(all)
packages=()
need_i386=0
for purpose in "${purposes[@]}"; do
  case "$purpose" in
    runtime) packages+=("${runtime[@]}") ;;
    build) packages+=("${runtime[@]}" "${build[@]}") ;;
    tests) packages+=("${runtime[@]}" "${build[@]}" "${tests[@]}") ;;
    windows) packages+=("${runtime[@]}" "${build[@]}" "${windows[@]}"); need_i386=1 ;;
    bench) packages+=("${runtime[@]}" "${build[@]}" "${tests[@]}" "${bench[@]}") ;;
    all) packages+=("${runtime[@]}" "${build[@]}" "${tests[@]}" "${bench[@]}" "${windows[@]}"); need_i386=1 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "install-deps: unknown purpose \"$purpose\" (runtime, build, tests, bench, windows or all)" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ "$need_i386" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything for ${purposes[*]} is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
