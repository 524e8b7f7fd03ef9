# What a user installs: the install rules of the whole suite and the Debian package made from
# them (cpack -G DEB, or the "package" target). Included last, so every program target exists.
if(NOT VX7_BUILD_GUI)
  return()  # the package carries both windows
endif()

set(VX7_INSTALL_DIR /opt/vx7)
set(VX7_INSTALL_UPDATER_DIR "${VX7_INSTALL_DIR}/VX7 Firmware Update Tool")
set(VX7_PACKAGE_NAME vx7-suite)
set(package_work ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${package_work}/bin ${package_work}/man ${package_work}/doc ${package_work}/run)

# The programs, in the program folder; the update program in its own folder next to its
# config.ini. The demo image of the build tree's update folder is never installed.
foreach(program vx7-config vx7ctl vx7-sim)
  install(TARGETS ${program} RUNTIME DESTINATION ${VX7_INSTALL_DIR})
  file(CREATE_LINK ${VX7_INSTALL_DIR}/${program} ${package_work}/bin/${program} SYMBOLIC)
endforeach()
if(TARGET vx7-firmware-update)
  install(TARGETS vx7-firmware-update RUNTIME DESTINATION "${VX7_INSTALL_UPDATER_DIR}")
  install(FILES "${VX7_UPDATER_DIR}/config.ini" DESTINATION "${VX7_INSTALL_UPDATER_DIR}" OPTIONAL)
  file(CREATE_LINK "${VX7_INSTALL_UPDATER_DIR}/vx7-firmware-update"
       ${package_work}/bin/vx7-firmware-update SYMBOLIC)
endif()
install(DIRECTORY ${VX7_RESOURCES_DIR}/ DESTINATION ${VX7_INSTALL_DIR}/Resources)
file(GLOB program_links ${package_work}/bin/*)
install(FILES ${program_links} DESTINATION /usr/bin)

# The desktop: entries, the icon theme, the metainfo, the udev rule.
install(FILES packaging/vx7-config.desktop packaging/vx7-firmware-update.desktop
        DESTINATION /usr/share/applications)
install(DIRECTORY ${VX7_ICON_THEME_DIR}/ DESTINATION /usr/share/icons)
install(FILES packaging/com.quorvex.vx7.metainfo.xml DESTINATION /usr/share/metainfo)
install(FILES packaging/70-vx7.rules DESTINATION /usr/lib/udev/rules.d)
# The manual pages, the completions and vx7ctl's JSON schema: cmake/UserDocs.cmake.

# Debian's documentation files.
add_custom_command(
  OUTPUT ${package_work}/doc/changelog.gz
  COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${package_work}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(vx7_package_docs ALL DEPENDS ${package_work}/doc/changelog.gz)
install(FILES packaging/debian/copyright ${package_work}/doc/changelog.gz
        DESTINATION /usr/share/doc/${VX7_PACKAGE_NAME})
install(FILES packaging/debian/lintian-overrides DESTINATION /usr/share/lintian/overrides
        RENAME ${VX7_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VX7_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VX7 suite developers <support@quorvex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration and firmware update for the VX7 gaming mouse")
set(CPACK_PACKAGE_DESCRIPTION
  "The VX7 suite sets up the VX7 wired gaming mouse: button bindings, four CPI\n"
  "steps with their LED colours, lift-off distance and smoothing, written to the\n"
  "mouse's on-board memory. It holds the configuration program, the firmware\n"
  "update program, the vx7ctl command-line tool and the vx7-sim emulator.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quorvex.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package/out)
include(CPack)
