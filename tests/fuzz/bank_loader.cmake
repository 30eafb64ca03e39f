tonmark_fuzzer(bank_loader SOURCES ${CMAKE_CURRENT_LIST_DIR}/bank_loader_fuzz.cpp
  LIBS tonmark_plugin)
