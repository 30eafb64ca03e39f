# Runs Qtractor's plug-in scanner on Tonmark.clap as Qtractor does (one
# "CLAP:<path>" line on standard input) and checks the line it prints for
# the plug-in: its name, 2 inputs and 2 outputs, no MIDI, 11 parameters
# and a GUI.
#   cmake -DSCANNER=... -DPLUGIN=... -DWORK=... -P qtractor_scan.cmake
if(NOT EXISTS "${SCANNER}")
  message(FATAL_ERROR "qtractor_plugin_scan not found at ${SCANNER} (Debian's qtractor package; scripts/install-deps.sh installs it)")
endif()
file(WRITE "${WORK}/qtractor_scan_input.txt" "CLAP:${PLUGIN}\n")
execute_process(COMMAND "${SCANNER}"
  INPUT_FILE "${WORK}/qtractor_scan_input.txt"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
message(STATUS "qtractor_plugin_scan: ${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qtractor_plugin_scan exited with ${rc}: ${err}")
endif()
# CLAP|name|audio ins:outs|midi ins:outs|params ins:outs|flags|path|index|id
if(NOT out MATCHES "CLAP\\|Velkora Tonmark\\|2:2\\|0:0\\|11:0\\|GUI[,|]")
  message(FATAL_ERROR "qtractor_plugin_scan did not list Tonmark with 2 inputs, 2 outputs, 11 parameters and a GUI:\n${out}\n${err}")
endif()
