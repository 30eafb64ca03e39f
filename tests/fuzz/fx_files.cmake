tonmark_fuzzer(fx_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fx_files_fuzz.cpp LIBS tonmark_fxcodec)
