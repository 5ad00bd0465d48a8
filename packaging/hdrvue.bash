# bash completion for hdrvue: its options, then the PCX pictures of a folder whatever the letter
# case of their names (vga256.pcx, VGA256.PCX, Vga256.Pcx), matched ignoring case as the program
# finds them, and the folders to go into. A name is completed whole, extension and all: that is
# the file the program opens, where a bare stem could be completed to another file's name.

_hdrvue() {
    local word=${COMP_WORDS[COMP_CWORD]} i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && break
    done
    if ((i == COMP_CWORD)) && [[ $word == -* ]]; then
        COMPREPLY=($(compgen -W '-n --no-write -j --json -c --check -p --png -s --show -h --help -V --version' -- "$word"))
        return
    fi
    local shell_options IFS=$'\n'
    shell_options=$(shopt -p nocaseglob nullglob dotglob)
    shopt -s nocaseglob nullglob
    shopt -u dotglob
    local pictures=("$word"*.pcx) folders=("$word"*/)
    eval "$shell_options"
    COMPREPLY=("${pictures[@]}" "${folders[@]%/}")
    compopt -o filenames 2>/dev/null
}
complete -F _hdrvue hdrvue
