# bash completion for zelphoran, the Zelphoran command-line tool

_zelphoran_setting_values()
{
    case "$1" in
        midi-in)          echo "all 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16" ;;
        midi-out)         echo "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16" ;;
        audio-gate)       echo "high medium low" ;;
        note-priority)    echo "last low high" ;;
        legato|lfo-retrigger|arp-hold) echo "on off" ;;
        velocity-curve|aftertouch-curve) echo "linear logarithmic exponential" ;;
    esac
}

_zelphoran()
{
    local settings="midi-in midi-out audio-gate lfo-retrigger arp-hold note-priority legato velocity-curve aftertouch-curve"
    local commands="list detect get set backup restore update monitor version help"
    local options="--demo --json --port --timeout --yes --force --help --version"

    # The words up to the cursor, split on blanks only: a NAME=VALUE word stays whole
    # whatever COMP_WORDBREAKS holds.
    local line="${COMP_LINE:0:COMP_POINT}"
    local -a words
    read -r -a words <<< "$line"
    local cur=""
    if [[ "$line" != *[[:space:]] && ${#words[@]} -gt 0 ]]; then
        cur="${words[-1]}"
        unset 'words[-1]'
    fi

    # The command: the first word that is no option nor an option's value. Options
    # may stand anywhere on the line.
    local command="" i
    for ((i = 1; i < ${#words[@]}; i++)); do
        case "${words[i]}" in
            --port|--timeout) ((i++)) ;;
            -*) ;;
            *) command="${words[i]}"; break ;;
        esac
    done

    COMPREPLY=()
    local previous="${words[-1]:-}"
    if [[ "$previous" == --port || "$previous" == --timeout ]]; then
        return 0   # a port's name or number, a number of milliseconds
    fi
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return 0
    fi
    if [[ -z "$command" ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return 0
    fi

    case "$command" in
        get)
            COMPREPLY=($(compgen -W "$settings" -- "$cur"))
            ;;
        set)
            if [[ "$cur" == *=* ]]; then
                local name="${cur%%=*}" value="${cur#*=}"
                local -a values
                values=($(compgen -W "$(_zelphoran_setting_values "$name")" -- "$value"))
                # With = in COMP_WORDBREAKS bash replaces only what follows it.
                if [[ "$COMP_WORDBREAKS" == *=* ]]; then
                    COMPREPLY=("${values[@]}")
                else
                    COMPREPLY=("${values[@]/#/$name=}")
                fi
            else
                COMPREPLY=($(compgen -S = -W "$settings" -- "$cur"))
                compopt -o nospace 2> /dev/null
            fi
            ;;
        backup)
            compopt -o filenames 2> /dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            ;;
        restore)
            compopt -o filenames 2> /dev/null
            COMPREPLY=($(compgen -f -X '!*.[sS][yY][xX]' -- "$cur") $(compgen -d -- "$cur"))
            ;;
        update)
            compopt -o filenames 2> /dev/null
            COMPREPLY=($(compgen -f -X '!*.[zZ][fF][wW]' -- "$cur") $(compgen -d -- "$cur"))
            ;;
        help)
            COMPREPLY=($(compgen -W "${commands% help}" -- "$cur"))
            ;;
    esac
    return 0
}

complete -F _zelphoran zelphoran
