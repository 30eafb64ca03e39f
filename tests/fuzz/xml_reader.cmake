tonmark_fuzzer(xml_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_reader_fuzz.cpp LIBS tonmark_skin_core)
