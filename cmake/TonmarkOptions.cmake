# Compiler settings shared by every target of the project.
#
# Arithmetic is compiled as written: no fast-math, no FMA contraction, and on
# 32-bit x86 the SSE2 unit instead of x87, so that every build (Linux,
# Windows, sanitizers, benchmarks) produces the same output samples.

set(TONMARK_WINDOWS OFF)
if(WIN32)
  set(TONMARK_WINDOWS ON)
endif()

add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# GCC's scheduling before register allocation, with the register pressure in
# view, for the dsp sources whose loops it makes faster on 32-bit x86 (the
# eight vector registers): dsp/CMakeLists.txt names them. It changes the
# order of instructions, never a result. Measured under wine: on the
# compressor and tone loop the chain 2-2.5 % faster (clean 4-5 %) on three
# successive trees; on the whole library up to 6 % slower (the pre-amplifier's
# loops lose), and on x86-64 13-19 % slower. Measure again when a loop changes.
set(TONMARK_DSP_SCHEDULING)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TONMARK_DSP_SCHEDULING -fsched-pressure -fschedule-insns)
endif()

# float-cast-overflow is not part of GCC's "undefined": a float that does not
# fit the integer it is converted to (a table index, a sample count) is
# undefined behaviour as well.
if(TONMARK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# In the fuzz build every library carries the coverage and sanitizer
# instrumentation, so the fuzz targets see into the code they drive.
if(TONMARK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors for our own code; third-party sources built in the tree
# (GoogleTest for the Windows build) do not link this target.
add_library(tonmark_options INTERFACE)
target_compile_options(tonmark_options INTERFACE -Wall -Wextra -Wpedantic -Werror)
if(TONMARK_WINDOWS)
  target_compile_definitions(tonmark_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/TonmarkLayers.cmake)

# tonmark_library(name SOURCES...): the older spelling of
# tonmark_layer(name SOURCES ...), a layer of the folder's headers.
function(tonmark_library name)
  tonmark_layer(${name} SOURCES ${ARGN})
endfunction()
