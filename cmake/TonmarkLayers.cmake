# The layers of the build.
#
# Every folder of the code declares what it builds with tonmark_layer(). A
# layer's headers are staged, as links, into an include directory of its own
# in the build tree (${CMAKE_BINARY_DIR}/layers/<target>/<folder>/<header>),
# so that "dsp/biquad.h" is spelt as everywhere else but can be found only
# by the layer itself and by the layers that link it. Nothing puts the
# source tree on an include path: a source that includes a header of a layer
# it does not depend on fails to compile ("No such file or directory").
#
#   tonmark_layer(<target> [INTERFACE]
#     [SOURCES files...]        compiled into the layer's static library
#     [HEADERS files...]        its headers (default: every *.h of the folder
#                               that no other layer of the folder claimed)
#     [DEPENDS targets...]      the layers and libraries it may use, for its
#                               users as well (linked PUBLIC)
#     [PRIVATE_DEPENDS ...])    ... for its own sources only
#
# INTERFACE makes a layer of headers only. A layer without SOURCES is one
# too. Headers are paths relative to the calling folder (a subfolder of it
# is fine: "x11/x11_common.h"). Each header belongs to one layer.
# tests/layers checks that the boundaries hold.

set(TONMARK_LAYER_STAGE ${CMAKE_BINARY_DIR}/layers)

function(tonmark_layer name)
  cmake_parse_arguments(L "INTERFACE" "" "SOURCES;HEADERS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tonmark_layer(${name}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()

  # The headers: named, or what the folder holds and no layer claimed yet.
  get_property(claimed GLOBAL PROPERTY TONMARK_LAYER_HEADERS)
  set(headers)
  if(L_HEADERS)
    foreach(h ${L_HEADERS})
      get_filename_component(h ${h} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      if(NOT EXISTS ${h})
        message(FATAL_ERROR "tonmark_layer(${name}): no header ${h}")
      endif()
      if(h IN_LIST claimed)
        message(FATAL_ERROR "tonmark_layer(${name}): ${h} belongs to another layer")
      endif()
      list(APPEND headers ${h})
    endforeach()
  else()
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(h ${found})
      if(NOT h IN_LIST claimed)
        list(APPEND headers ${h})
      endif()
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY TONMARK_LAYER_HEADERS ${headers})

  # Staged as links under the layer's own include directory, at the path
  # they are included by; links of headers that went away are removed.
  set(stage ${TONMARK_LAYER_STAGE}/${name})
  set(wanted)
  foreach(h ${headers})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${h})
    set(link ${stage}/${rel})
    list(APPEND wanted ${link})
    if(NOT IS_SYMLINK ${link})
      get_filename_component(dir ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${h} ${link} SYMBOLIC)
    endif()
  endforeach()
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${stage}/*)
  foreach(link ${present})
    if(NOT link IN_LIST wanted)
      file(REMOVE ${link})
    endif()
  endforeach()

  if(L_INTERFACE OR NOT L_SOURCES)
    if(L_PRIVATE_DEPENDS)
      message(FATAL_ERROR "tonmark_layer(${name}): a layer of headers only has no PRIVATE_DEPENDS")
    endif()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${stage})
    target_link_libraries(${name} INTERFACE ${L_DEPENDS})
  else()
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${stage})
    target_link_libraries(${name} PUBLIC tonmark_options ${L_DEPENDS} PRIVATE ${L_PRIVATE_DEPENDS})
  endif()
  # For tests/layers: the layer's staged headers, as they are included.
  set(included)
  foreach(h ${headers})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${h})
    list(APPEND included ${rel})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TONMARK_LAYERS ${name})
  set_property(TARGET ${name} PROPERTY TONMARK_LAYER_HEADERS ${included})
endfunction()
