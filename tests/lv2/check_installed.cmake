# lv2ls and lv2info, run with HOME set and no LV2_PATH, find the bundle
# installed in HOME/.lv2, with everything the core looks for beside it.
foreach(file manifest.ttl tonmark.ttl presets.ttl Tonmark.so Tonmark_ui.so default.fxb skin/skin.xml compact/skin.xml)
  if(NOT EXISTS ${HOME}/.lv2/Tonmark.lv2/${file})
    message(FATAL_ERROR "not installed: ${HOME}/.lv2/Tonmark.lv2/${file}")
  endif()
endforeach()
execute_process(COMMAND env -u LV2_PATH HOME=${HOME} lv2ls OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT listed MATCHES "urn:velkora:tonmark\n")
  message(FATAL_ERROR "lv2ls (status ${status}) does not list urn:velkora:tonmark:\n${listed}")
endif()
execute_process(COMMAND env -u LV2_PATH HOME=${HOME} lv2info urn:velkora:tonmark
  OUTPUT_VARIABLE info RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT info MATCHES "Bundle: +file://${HOME}/.lv2/Tonmark.lv2/")
  message(FATAL_ERROR "lv2info (status ${status}) does not find the bundle in ${HOME}/.lv2:\n${info}")
endif()
