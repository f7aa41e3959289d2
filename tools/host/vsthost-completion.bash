# Bash completion for vsthost: its commands, each command's options, the
# parameter names of the plug-in on the command line, and file names.
# Commands and options are read from the program's own help, so they always
# match the vsthost being completed.

# Prints the options of COMMAND, one to a line: "NAME" for a switch and
# "NAME VALUE" for an option that takes a value.
_vsthost_options() {
  "$1" help "$2" 2>/dev/null |
    sed -n -e 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z][a-z-]*\) [^ ].*/\2 VALUE/p' \
      -e 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z][a-z-]*\)\( .*\)\{0,1\}$/\2/p'
}

# Prints the parameter names of PLUGIN, one to a line.
_vsthost_parameter_names() {
  local program=$1 plugin=$2
  [[ $plugin == "~/"* ]] && plugin=$HOME/${plugin#"~/"}
  [ -e "$plugin" ] || return 0
  timeout 10 "$program" info --json "$plugin" 2>/dev/null |
    grep -o '"index":[0-9]*,"name":"\([^"\\]\|\\.\)*"' |
    sed -e 's/^"index":[0-9]*,"name":"//' -e 's/"$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}

_vsthost() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local program=${COMP_WORDS[0]}
  [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
  COMPREPLY=()

  # The command: the first word that is not -q.
  local i command="" first=1
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -q | --quiet) ;;
      *) command=${COMP_WORDS[i]}; first=$((i + 1)); break ;;
    esac
  done
  local commands
  commands=$("$program" --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
  if [ -z "$command" ]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands help --help --version" -- "$cur")
    return
  fi
  if [ "$command" = help ]; then
    [ "$COMP_CWORD" -eq "$first" ] && mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    return
  fi

  local options switches="" valued=""
  options=$(_vsthost_options "$program" "$command")
  switches=$(sed -n 's/^\(--[a-z-]*\)$/\1/p' <<<"$options")
  valued=$(sed -n 's/^\(--[a-z-]*\) VALUE$/\1/p' <<<"$options")

  # The plug-in: the first word after the command that is neither an option
  # nor an option's value.
  local plugin="" word
  for ((i = first; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == -* ]]; then
      [[ $word != *=* ]] && grep -qx -- "$word" <<<"$valued" && ((i++))
    else
      plugin=$word
      break
    fi
  done

  local option=$prev prefix=""
  if [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    prefix=$option=
    cur=${cur#*=}
  elif [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$switches $valued -q --help" -- "$cur")
    return
  elif ! grep -qx -- "$prev" <<<"$valued"; then
    option=""
  fi

  case $option in
    --param)
      [ -n "$plugin" ] || return
      local name
      while IFS= read -r name; do
        [[ ${name,,} == "${cur,,}"* ]] && COMPREPLY+=("$prefix$(printf '%q' "$name")=")
      done < <(_vsthost_parameter_names "$program" "$plugin")
      compopt -o nospace 2>/dev/null
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -P "$prefix" -W "f32 s16 s24" -- "$cur")
      ;;
    --state | --save-state | --play)
      mapfile -t COMPREPLY < <(compgen -P "$prefix" -f -- "$cur")
      compopt -o filenames 2>/dev/null
      ;;
    "")
      # Plug-ins, audio files and folders.
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      compopt -o filenames 2>/dev/null
      ;;
    *) ;;  # a number or a time: nothing to offer
  esac
}
complete -F _vsthost vsthost
