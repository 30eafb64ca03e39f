tonmark_fuzzer(bmp_decoder
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bmp_decoder_fuzz.cpp ${PROJECT_SOURCE_DIR}/skin/bmp_decoder.cpp)
