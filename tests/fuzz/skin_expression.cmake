tonmark_fuzzer(skin_expression SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin_expression_fuzz.cpp LIBS tonmark_skin)
