# bash completion for pellucor-convert: its options, the values of --for, --format,
# --report-format, --balances and --encoding, and files (folders too: a folder of exports is one
# argument). Needs nothing but bash itself.

_pellucor_convert() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i word values=""

  # -r ACCOUNT FILE: the word after the account is a file.
  if [[ $COMP_CWORD -ge 2 ]]; then
    word=${COMP_WORDS[COMP_CWORD - 2]}
    if [[ $word == -r || $word == --register ]]; then
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
    fi
  fi

  # A value joined to its option by "=": bash breaks "--for=gn" into "--for", "=" and "gn", or
  # keeps it whole when "=" is no word break, and then the whole word is replaced: the option
  # stays in front of each value offered.
  local joined=""
  if [[ $cur == = ]]; then
    cur=""
  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*}
    cur=${cur#*=}
    joined="$prev="
  fi

  case $prev in
    --for) values="gnucash skrooge kmymoney homebank generic" ;;
    --format) values="qif hledger beancount" ;;
    --report-format) values="text json" ;;
    --balances) values="mym" ;;
    -e | --encoding) values="CP850 CP437 CP1252 ISO-8859-1 UTF-8" ;;
    -r | --register)
      return  # an account's name or #N: nothing to offer
      ;;
    -o | --output | --report)
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -f -P "$joined" -- "$cur")
      return
      ;;
  esac
  if [[ -n $values ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$values" -P "$joined" -- "$cur")
    return
  fi

  # After "--" every word is a file.
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
    fi
  done

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "-r --register -o --output --format -l --list --check
      --report --strict -q --quiet -e --encoding --for --balances --report-format -h --help
      --version" -- "$cur")
    return
  fi
  compopt -o filenames
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _pellucor_convert pellucor-convert
