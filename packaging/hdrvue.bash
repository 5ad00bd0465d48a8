# bash completion for hdrvue: its options, then the PCX pictures (and PCX clippings and DCX files)
# of a folder whatever the letter case of their names (vga256.pcx, VGA256.PCX, Vga256.Pcx, FAX.DCX),
# matched ignoring case as the program finds them, and the folders to go into; after -o or --output,
# folders only; after --thumbnail, the sizes the desktops ask. A name is completed whole, extension
# and all: that is the file the program opens, where a bare stem could be completed to another
# file's name.

# The word as the shell will hand it to hdrvue, as far as it is typed: its quotes and backslashes
# taken away, so that a folder whose name needs quoting (sub\ dir/, 'sub dir'/) is looked into.
_hdrvue_dequote() {
    local word=$1 plain= quote= c
    while [[ -n $word ]]; do
        c=${word:0:1} word=${word:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote= || plain+=$c
        elif [[ $c == '\' && ( -z $quote || ${word:0:1} == [\"\\\$\`] ) ]]; then
            plain+=${word:0:1} word=${word:1}
        elif [[ $c == '"' ]]; then
            [[ $quote == '"' ]] && quote= || quote='"'
        elif [[ $c == "'" && -z $quote ]]; then
            quote="'"
        else
            plain+=$c
        fi
    done
    printf '%s' "$plain"
}

_hdrvue() {
    local word=${COMP_WORDS[COMP_CWORD]} before=${COMP_WORDS[COMP_CWORD-1]} i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && break
    done
    if ((i == COMP_CWORD)) && [[ $word == -* ]]; then
        COMPREPLY=($(compgen -W '-n --no-write -o --output -r --recursive -j --json --csv -c --check -p --png -s --show
            --png-square --palette --thumbnail --checksum --palette-out --transparent -h --help -V --version' -- "$word"))
        return
    fi
    if [[ $before == --thumbnail ]]; then
        COMPREPLY=($(compgen -W '128 256 512 1024' -- "$word"))  # the sizes the desktops ask
        return
    fi
    [[ $before == = ]] && before=${COMP_WORDS[COMP_CWORD-2]}  # --output=DIR, split at the '='
    if ((i == COMP_CWORD)) && [[ $before == --palette ]]; then
        COMPREPLY=($(compgen -W 'cga0 cga0-bright cga1 cga1-bright cga-mode5 ega mono header' -- "$word"))
        return
    fi
    if ((i == COMP_CWORD)) && [[ $before == --checksum ]]; then
        COMPREPLY=($(compgen -W 'sha256 sha1 md5' -- "$word"))
        return
    fi
    if ((i == COMP_CWORD)) && [[ $before == --palette-out ]]; then
        COMPREPLY=($(compgen -W 'gpl pal act' -- "$word"))
        return
    fi
    if ((i == COMP_CWORD)) && [[ $before == --transparent ]]; then
        COMPREPLY=()  # an index 0..255
        return
    fi
    local folders_only=
    ((i == COMP_CWORD)) && [[ $before == -o || $before == --output ]] && folders_only=1
    local shell_options IFS=$'\n' typed
    typed=$(_hdrvue_dequote "$word")
    shell_options=$(shopt -p nocaseglob nullglob dotglob)
    shopt -s nocaseglob nullglob
    shopt -u dotglob
    local pictures=("$typed"*.pcx "$typed"*.pcc "$typed"*.dcx) folders=("$typed"*/)
    eval "$shell_options"
    [[ -n $folders_only ]] && pictures=()
    COMPREPLY=("${pictures[@]}" "${folders[@]%/}")
    compopt -o filenames 2>/dev/null
}
complete -F _hdrvue hdrvue
