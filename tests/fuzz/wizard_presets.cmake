tonmark_fuzzer(wizard_presets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wizard_presets_fuzz.cpp ${PROJECT_SOURCE_DIR}/skin/wizards.cpp
          ${PROJECT_SOURCE_DIR}/skin/xml_reader.cpp ${PROJECT_SOURCE_DIR}/skin/xml_file.cpp
          ${PROJECT_SOURCE_DIR}/skin/skin_expression.cpp
  LIBS tonmark_platform)
