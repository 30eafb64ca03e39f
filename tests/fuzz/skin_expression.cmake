tonmark_fuzzer(skin_expression
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin_expression_fuzz.cpp ${PROJECT_SOURCE_DIR}/skin/skin_expression.cpp
          ${PROJECT_SOURCE_DIR}/skin/tags.cpp ${PROJECT_SOURCE_DIR}/skin/xml_reader.cpp
  LIBS tonmark_platform)
