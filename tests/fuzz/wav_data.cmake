tonmark_fuzzer(wav_data SOURCES ${CMAKE_CURRENT_LIST_DIR}/wav_data_fuzz.cpp LIBS tonmark_render_wav)
