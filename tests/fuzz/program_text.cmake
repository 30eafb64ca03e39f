# The readable program format and the conversion of bank files into it: what
# parses must write back and parse again to the same programs.
tonmark_fuzzer(program_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_text_fuzz.cpp LIBS tonmark_banktext)
