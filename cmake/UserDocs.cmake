# What a user reads and types with: the manual pages (written in docs/man, compressed here), the
# JSON schema of vx7ctl's settings output, and vx7ctl's completions for bash, zsh and fish, in
# the places Debian's shells look for them.
set(vx7_man_work ${CMAKE_BINARY_DIR}/package/man)
file(MAKE_DIRECTORY ${vx7_man_work})
set(vx7_man_pages)
foreach(page vx7ctl vx7-config vx7-firmware-update vx7-sim)
  add_custom_command(
    OUTPUT ${vx7_man_work}/${page}.1.gz
    COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/docs/man/${page}.1 > ${vx7_man_work}/${page}.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}.1
    VERBATIM)
  list(APPEND vx7_man_pages ${vx7_man_work}/${page}.1.gz)
endforeach()
add_custom_target(vx7_man_pages ALL DEPENDS ${vx7_man_pages})
install(FILES ${vx7_man_pages} DESTINATION /usr/share/man/man1)
install(FILES docs/vx7ctl-settings.schema.json DESTINATION /usr/share/doc/vx7-suite)
install(FILES packaging/vx7ctl.bash-completion DESTINATION /usr/share/bash-completion/completions
        RENAME vx7ctl)
install(FILES packaging/vx7ctl.zsh-completion DESTINATION /usr/share/zsh/vendor-completions
        RENAME _vx7ctl)
install(FILES packaging/vx7ctl.fish DESTINATION /usr/share/fish/vendor_completions.d)
