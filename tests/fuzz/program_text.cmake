# The readable program format and the conversion of bank files into it: what
# parses must write back and parse again to the same programs.
tonmark_fuzzer(program_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_text_fuzz.cpp ${PROJECT_SOURCE_DIR}/tools/bank/program_text.cpp
          ${PROJECT_SOURCE_DIR}/tools/bank/bank_convert.cpp
  LIBS tonmark_plugin tonmark_fxfiles)
