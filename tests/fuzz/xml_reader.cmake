# The parser's sources are compiled into the target so that libFuzzer sees
# their coverage.
tonmark_fuzzer(xml_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_reader_fuzz.cpp ${PROJECT_SOURCE_DIR}/skin/xml_reader.cpp)
