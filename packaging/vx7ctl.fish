# fish completion for vx7ctl
set -l commands devices info show set reset read apply block profile firmware
set -l mouse_commands info show set reset read apply block firmware

function __vx7ctl_mice
    vx7ctl devices 2>/dev/null | string replace -rf '^([0-9]+): (.*)$' '$1\t$2'
end

complete -c vx7ctl -f
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a devices -d 'List the VX7 mice, one line each'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a info -d 'Show the firmware version'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a show -d 'Show the settings in words'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a set -d 'Change settings and apply them'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a reset -d 'Write the factory settings'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a read -d 'The saved profile with the mouse over it'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a apply -d 'Save a profile and write it to the mouse'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a block -d 'Read or write the settings block'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a profile -d 'Create, show, convert profile files'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -a firmware -d 'Check, pack, add, list and write firmware'
complete -c vx7ctl -l help -s h -d 'Show help'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -l help-all -d 'Help for every command'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands" -l version -d 'Show the version'
complete -c vx7ctl -n "not __fish_seen_subcommand_from $commands; or __fish_seen_subcommand_from $mouse_commands" -l device -x -a '(__vx7ctl_mice)' -d 'The mouse to use'

complete -c vx7ctl -n "__fish_seen_subcommand_from devices info show read" -l json -d 'JSON output'
complete -c vx7ctl -n "__fish_seen_subcommand_from devices" -s v -l verbose -d 'List the interfaces too'
complete -c vx7ctl -n "__fish_seen_subcommand_from set reset read apply" -l data -x -a '(__fish_complete_directories)' -d 'Data folder'

# set: the changes and their values
complete -c vx7ctl -n "__fish_seen_subcommand_from set; and not __fish_prev_arg_in cpi dpi cpi-step colour color lift-off smoothing button 1 2 3 4 5 --data --device" -a 'cpi dpi cpi-step colour lift-off smoothing button'
complete -c vx7ctl -n "__fish_seen_subcommand_from set; and __fish_prev_arg_in cpi dpi cpi-step colour color" -a '1 2 3 4'
complete -c vx7ctl -n "__fish_seen_subcommand_from set; and __fish_prev_arg_in lift-off" -a '2mm 3mm'
complete -c vx7ctl -n "__fish_seen_subcommand_from set; and __fish_prev_arg_in smoothing" -a 'on off'
complete -c vx7ctl -n "__fish_seen_subcommand_from set; and __fish_prev_arg_in button" -a '3 4 5'
complete -c vx7ctl -n "__fish_seen_subcommand_from set; and __fish_seen_subcommand_from colour color; and __fish_prev_arg_in 1 2 3 4" -a 'black silver gray white maroon red purple fuchsia green lime olive yellow navy blue teal aqua'
complete -c vx7ctl -n "__fish_seen_subcommand_from set; and __fish_seen_subcommand_from button; and __fish_prev_arg_in 3 4 5" -a 'left-click right-click middle-click ie-forward ie-backward scroll-up scroll-down disable'
complete -c vx7ctl -n "__fish_seen_subcommand_from set; and __fish_seen_subcommand_from cpi-step; and __fish_prev_arg_in 1 2 3 4" -a 'on off'

# files only where they are taken
complete -c vx7ctl -n "__fish_seen_subcommand_from apply" -F
complete -c vx7ctl -n "__fish_seen_subcommand_from block; and not __fish_seen_subcommand_from read write" -a 'read write'
complete -c vx7ctl -n "__fish_seen_subcommand_from block; and __fish_seen_subcommand_from write" -F
complete -c vx7ctl -n "__fish_seen_subcommand_from profile; and not __fish_seen_subcommand_from new show export import block" -a 'new show export import block'
complete -c vx7ctl -n "__fish_seen_subcommand_from profile; and __fish_seen_subcommand_from new show export import block" -F
complete -c vx7ctl -n "__fish_seen_subcommand_from profile; and __fish_seen_subcommand_from show" -l json -d 'JSON output'
complete -c vx7ctl -n "__fish_seen_subcommand_from firmware; and not __fish_seen_subcommand_from check pack add list update" -a 'check pack add list update'
complete -c vx7ctl -n "__fish_seen_subcommand_from firmware; and __fish_seen_subcommand_from check pack add" -F
complete -c vx7ctl -n "__fish_seen_subcommand_from firmware; and __fish_seen_subcommand_from check" -l json -d 'JSON output'
complete -c vx7ctl -n "__fish_seen_subcommand_from firmware; and __fish_seen_subcommand_from pack" -l name -x -d 'Image name'
complete -c vx7ctl -n "__fish_seen_subcommand_from firmware; and __fish_seen_subcommand_from update" -l force -d 'Write even a release that is not newer'
complete -c vx7ctl -n "__fish_seen_subcommand_from firmware; and __fish_seen_subcommand_from update" -l dir -x -a '(__fish_complete_directories)' -d 'Update folder'
