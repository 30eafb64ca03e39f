tonmark_fuzzer(bmp_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/bmp_decoder_fuzz.cpp LIBS tonmark_skin_core)
