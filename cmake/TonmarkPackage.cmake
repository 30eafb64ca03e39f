# The Debian package (CPack's DEB generator), from a Linux release build:
#   cmake --build build/release --target package      -> build/release/tonmark_<version>_amd64.deb
# Every format goes where Linux hosts look without a setting: the plug-in
# folder (VST 2 and CLAP libraries, default.fxb, skins) in /usr/lib/vst/Tonmark,
# /usr/lib/clap/Tonmark.clap linked to its library there (it finds its folder
# through the link), the bundles in /usr/lib/vst3 and /usr/lib/lv2, the tools
# in /usr/bin with a man page each (and tonmark, the program of its own, with
# its data in /usr/share/tonmark and a desktop entry), and the licences in
# /usr/share/doc/tonmark.
# scripts/check-package.sh runs lintian on it.
if(WIN32 OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(pkg_dir ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_build ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_build})

# The tools users run, each with its man page (gzipped as Debian wants them).
set(installed_tools)
foreach(tool tonmark-render tonmark-bank tonmark-probe tonmark-skin)
  if(TARGET ${tool})
    list(APPEND installed_tools ${tool})
  endif()
endforeach()
install(TARGETS ${installed_tools} RUNTIME DESTINATION bin COMPONENT tools)
# tonmark, the program of its own (where JACK was found), installs itself
# (component live, its data in share/tonmark); its page and desktop entry
# come with the package.
set(manned_tools ${installed_tools})
if(TARGET tonmark)
  list(APPEND manned_tools tonmark)
  set(TONMARK tonmark)
  configure_file(${PROJECT_SOURCE_DIR}/scripts/tonmark.desktop.in ${pkg_build}/tonmark.desktop @ONLY)
  install(FILES ${pkg_build}/tonmark.desktop DESTINATION share/applications COMPONENT deb)
endif()
find_program(TONMARK_GZIP gzip REQUIRED)
set(man_pages)
foreach(tool ${manned_tools})
  set(out ${pkg_build}/${tool}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${TONMARK_GZIP} -9nc ${pkg_dir}/man/${tool}.1 > ${out}
    DEPENDS ${pkg_dir}/man/${tool}.1
    COMMENT "Compressing the man page of ${tool}")
  list(APPEND man_pages ${out})
endforeach()
add_custom_target(tonmark_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION share/man/man1 COMPONENT tools)

# The plug-in folder and the bundles, each under the folder its hosts scan,
# as the build lays them out (libraries without the executable bit, stripped).
set(deb_folders ${TONMARK_PLUGIN_DIR} lib/vst)
if(TARGET Tonmark_vst3)
  list(APPEND deb_folders ${TONMARK_VST3_BUNDLE} lib/vst3)
endif()
if(TARGET tonmark_lv2)
  list(APPEND deb_folders ${TONMARK_LV2_DIR} lib/lv2)
endif()
find_program(TONMARK_STRIP strip REQUIRED)
while(deb_folders)
  list(POP_FRONT deb_folders folder destination)
  install(DIRECTORY ${folder} DESTINATION ${destination} COMPONENT deb PATTERN "*.tmp" EXCLUDE)
  get_filename_component(folder_name ${folder} NAME)
  install(CODE "
    file(GLOB_RECURSE libraries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${folder_name}/*.so\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${folder_name}/*.clap\")
    foreach(library \${libraries})
      execute_process(COMMAND ${TONMARK_STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note \${library} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()" COMPONENT deb)
endwhile()

# The CLAP link, relative so that it holds wherever the tree is unpacked.
if(TARGET TonmarkClap)
  file(CREATE_LINK ../vst/Tonmark/Tonmark.clap ${pkg_build}/Tonmark.clap SYMBOLIC)
  install(FILES ${pkg_build}/Tonmark.clap DESTINATION lib/clap COMPONENT deb)
endif()

# The package's own documents: copyright (this program's and the embedded
# font's licence) and the changelog.
set(changelog ${pkg_build}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${TONMARK_GZIP} -9nc ${pkg_dir}/debian/changelog > ${changelog}
  DEPENDS ${pkg_dir}/debian/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(tonmark_package_docs ALL DEPENDS ${changelog})
install(FILES ${pkg_dir}/debian/copyright ${changelog} DESTINATION share/doc/tonmark COMPONENT deb)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonmark)
set(CPACK_PACKAGE_VENDOR Velkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velkora Tonmark developers <tonmark@velkora.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "guitar amplifier simulator plug-in (VST 2, VST 3, CLAP, LV2)")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${pkg_dir}/debian/description)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Tonmark;tools;/" "${CMAKE_BINARY_DIR};Tonmark;deb;/")
if(TARGET tonmark)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Tonmark;live;/")
endif()
include(CPack)
