# What a user reads and types with beside the manual pages and bash completion (which Debian's
# helpers install, see cmake/Package.cmake and debian/): the JSON schema of vx7ctl's settings
# output, and vx7ctl's completions for zsh and fish where those shells look for them.
install(FILES docs/vx7ctl-settings.schema.json DESTINATION /usr/share/doc/vx7-suite)
install(FILES packaging/vx7ctl.zsh-completion DESTINATION /usr/share/zsh/vendor-completions
        RENAME _vx7ctl)
install(FILES packaging/vx7ctl.fish DESTINATION /usr/share/fish/vendor_completions.d)
