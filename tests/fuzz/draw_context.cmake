tonmark_fuzzer(draw_context SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_context_fuzz.cpp LIBS tonmark_gui)
