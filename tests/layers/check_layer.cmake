# One layer's include boundary (tests/layers/CMakeLists.txt): INCLUDES are
# the include directories its sources are compiled with, PROBE the file of
# checks made for it. The build tree may lie inside the source tree.
foreach(dir ${INCLUDES})
  string(FIND "${dir}/" "${SOURCE_DIR}/" in_source)
  string(FIND "${dir}/" "${BINARY_DIR}/" in_build)
  if(in_source EQUAL 0 AND NOT in_build EQUAL 0)
    message(FATAL_ERROR "${LAYER} has a folder of the source tree on its include path: ${dir}")
  endif()
endforeach()
set(flags)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -x c++ ${flags} ${PROBE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LAYER} reaches other layers than it may (${PROBE}):\n${out}")
endif()
