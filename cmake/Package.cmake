# What a user installs: the install rules of the whole suite, and the manual pages the Debian
# package's helpers install (debian/ drives this build through debhelper). Included last, so
# every program target exists.
if(NOT VX7_BUILD_GUI)
  return()  # the package carries both windows
endif()

set(VX7_INSTALL_DIR /opt/vx7)
set(VX7_INSTALL_UPDATER_DIR "${VX7_INSTALL_DIR}/VX7 Firmware Update Tool")
# What an administrator edits: dpkg keeps it as conffiles, so an upgrade keeps local edits.
set(VX7_SETTINGS_INSTALL_DIR /etc/vx7)
set(package_work ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${package_work}/bin ${package_work}/run ${CMAKE_BINARY_DIR}/man)

# The programs, in the program folder; the update program in its own folder. Neither the build
# tree's demo image nor its config.ini is installed: the package ships no firmware.
foreach(program vx7-config vx7ctl vx7-sim)
  install(TARGETS ${program} RUNTIME DESTINATION ${VX7_INSTALL_DIR})
  file(CREATE_LINK ${VX7_INSTALL_DIR}/${program} ${package_work}/bin/${program} SYMBOLIC)
endforeach()
if(TARGET vx7-firmware-update)
  install(TARGETS vx7-firmware-update RUNTIME DESTINATION "${VX7_INSTALL_UPDATER_DIR}")
  file(CREATE_LINK "${VX7_INSTALL_UPDATER_DIR}/vx7-firmware-update"
       ${package_work}/bin/vx7-firmware-update SYMBOLIC)
endif()
install(DIRECTORY ${VX7_RESOURCES_DIR}/ DESTINATION ${VX7_INSTALL_DIR}/Resources
        PATTERN Config.ini EXCLUDE)
file(GLOB program_links ${package_work}/bin/*)
install(FILES ${program_links} DESTINATION /usr/bin)
install(FILES packaging/Config.ini DESTINATION ${VX7_SETTINGS_INSTALL_DIR})
install(FILES packaging/updater-config.ini DESTINATION ${VX7_SETTINGS_INSTALL_DIR}
        RENAME config.ini)

# The desktop: entries, the icon theme, the metainfo. The udev rule, the manual pages and the
# bash completion are installed by debhelper's helpers.
install(FILES packaging/vx7-config.desktop packaging/vx7-firmware-update.desktop
        DESTINATION /usr/share/applications)
install(DIRECTORY ${VX7_ICON_THEME_DIR}/ DESTINATION /usr/share/icons)
install(FILES packaging/com.quorvex.vx7.metainfo.xml DESTINATION /usr/share/metainfo)

# Manual pages, <build>/man/PROGRAM.1: the written page of docs/man where the sources have one,
# else made from the program's own --help, so it never drifts from it.
find_program(VX7_HELP2MAN help2man)
set(man_pages)
set(man_names
  "vx7-config=configure the VX7 gaming mouse"
  "vx7-firmware-update=update the VX7 gaming mouse's firmware"
  "vx7ctl=read, change and apply VX7 mouse settings from the command line"
  "vx7-sim=an emulated VX7 mouse for tests and demonstrations")
foreach(entry IN LISTS man_names)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 program)
  list(GET parts 1 summary)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  set(written ${CMAKE_SOURCE_DIR}/docs/man/${program}.1)
  if(EXISTS ${written})
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E copy ${written} ${page}
      DEPENDS ${written}
      VERBATIM)
  elseif(VX7_HELP2MAN)
    # help2man runs the program through the shell: a link without the folder's spaces.
    set(runner ${package_work}/run/${program})
    set(help_option --help)
    if(program STREQUAL "vx7ctl")
      set(help_option --help-all)  # every command's options on one page
    endif()
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
              ${VX7_HELP2MAN} --no-info --no-discard-stderr --name=${summary}
              --version-string=${PROJECT_VERSION} --help-option=${help_option} --output=${page}
              ${runner}
      DEPENDS ${program} ${runner}
      COMMENT "Writing the manual page of ${program}"
      VERBATIM)
    add_custom_command(
      OUTPUT ${runner}
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${program}> ${runner}
      VERBATIM)
  else()
    continue()
  endif()
  list(APPEND man_pages ${page})
endforeach()
add_custom_target(vx7_manual_pages ALL DEPENDS ${man_pages})
