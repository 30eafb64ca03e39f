tonmark_fuzzer(wizard_presets SOURCES ${CMAKE_CURRENT_LIST_DIR}/wizard_presets_fuzz.cpp LIBS tonmark_skin)
