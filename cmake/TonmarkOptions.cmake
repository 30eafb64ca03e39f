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
