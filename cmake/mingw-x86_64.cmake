# Cross-build of the 64-bit Windows plug-ins. SSE2 is the base of x86-64, so
# the arithmetic matches the other builds with the project's shared flags
# alone.
set(TONMARK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TONMARK_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
