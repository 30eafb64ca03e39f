# The installed program finds its data: every file is there, and the
# program, run from the prefix with no other data folder to fall back on,
# gets past the data and settles on a missing program name (exit status 1:
# no program of the bank it found is called so).
foreach(f bin/tonmark share/tonmark/default.fxb share/tonmark/skin/skin.xml share/tonmark/compact/skin.xml)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "${PREFIX}/${f} was not installed")
  endif()
endforeach()
set(ENV{HOME} ${PREFIX}/home)
set(ENV{TONMARK_DATA_DIR} "")
set(ENV{JACK_DEFAULT_SERVER} tonmark-install-none)
execute_process(COMMAND ${PREFIX}/bin/tonmark --no-gui --program "No Such Program"
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 60)
if(NOT status EQUAL 1 OR NOT err MATCHES "no program is called 'No Such Program'")
  message(FATAL_ERROR "the installed tonmark: status ${status}\n${out}${err}")
endif()
