# Any text as a skin file, opened, drawn and operated by the amplifier editor.
tonmark_fuzzer(skin_editor SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin_editor_fuzz.cpp
  LIBS tonmark_ampeditor)
