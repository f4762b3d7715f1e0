#!/bin/bash
# The bash completions of embsetup and embupdat, loaded as an interactive
# bash loads them: by bash-completion's loader, at the first completion of
# the command, from the folder where it looks (the installed completions,
# or COMPLETIONS_DIR alone). The tables that --list completes are those that
# embsetup itself names, which --table of --restore completes too.
# Usage: check_completion.sh [EMBSETUP COMPLETIONS_DIR]
set -euo pipefail
loader=/usr/share/bash-completion/bash_completion
if [ ! -r "$loader" ]; then
  echo "FAIL: bash-completion is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi
embsetup=embsetup
if [ $# -eq 2 ]; then
  embsetup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  # The loader looks in the user's folder first, then in XDG_DATA_DIRS.
  user_dir=$(mktemp -d)
  ln -s "$(cd "$2" && pwd)" "$user_dir/completions"
  export BASH_COMPLETION_USER_DIR=$user_dir XDG_DATA_DIRS=$user_dir/none
elif [ $# -ne 0 ]; then
  echo "usage: $0 [EMBSETUP COMPLETIONS_DIR]" >&2
  exit 2
fi

# "option '--list' needs a table (players, ..., bar or options)"
tables=$({ "$embsetup" --list 2>&1 || true; } | sed -n 's/.*needs a table (\(.*\)).*/\1/p' | sed 's/, / /g; s/ or / /')
[ -n "$tables" ] || { echo "FAIL: embsetup --list names no tables" >&2; exit 1; }
sorted() { tr ' ' '\n' <<<"$*" | sort | tr '\n' ' ' | sed 's/ $//'; }

# LINE|EXPECTED: the command line up to the cursor, and the completions
# expected there, in sorted order.
cases=(
  "embsetup --list |$(sorted $tables)"
  "embsetup --list m|monsters"
  "embsetup --list=a|armours"
  "embsetup --import w|weapons world"
  "embsetup --format |json tsv"
  "embsetup --format=j|json"
  "embsetup --list bar --|$(sorted --allow-delete --check --directory= --dry-run --format= --force --help --history --import --init --list --prune --purge --reset --restore --sample --table --undo --version --yes)"
  "embsetup --h|--help --history"
  "embsetup --import players --a|--allow-delete"
  "embsetup --ch|--check"
  "embsetup --history --p|--prune --purge"
  "embsetup --reset --y|--yes"
  "embsetup --purge |"
  "embsetup --undo 12 --f|--force --format="
  "embsetup --restore 12 --table |$(sorted $tables)"
  "embsetup --restore 12 --table=c|classes"
  "embsetup -C |game"
  "embsetup --directory=g|game"
  "embsetup --import bar |game notes.txt"
  "embupdat --|$(sorted --directory= --help --quiet --version --wait)"
  "embupdat -|$(sorted -C --directory= --help -q --quiet --version --wait)"
  "embupdat -q --w|--wait"
  "embupdat --wait |"
  "embupdat -C |game"
)

# A folder of one directory and one file, for -C and --import's FILE.
here=$(mktemp -d)
trap 'rm -rf "$here" ${user_dir:+"$user_dir"}' EXIT
mkdir "$here/game"
touch "$here/notes.txt"
cd "$here"

bash --norc --noprofile -s "${cases[@]}" <<'SHELL'
set -u
. /usr/share/bash-completion/bash_completion
# The functions are called here as bash would call them, but outside a
# completion, where compopt refuses to work: what it sets is not checked.
compopt() { :; }
status=0
for case in "$@"; do
  line=${case%%|*} expected=${case#*|}
  # The words as bash splits the line: at blanks, and around "=".
  read -ra blank_separated <<<"$line"
  COMP_WORDS=()
  for word in "${blank_separated[@]}"; do
    if [[ $word == *=* ]]; then
      COMP_WORDS+=("${word%%=*}" = "${word#*=}")
    else
      COMP_WORDS+=("$word")
    fi
  done
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  command=${COMP_WORDS[0]}
  # Nothing is known of the command until the loader, bash's default
  # completion, has found its file.
  if ! registered=$(complete -p "$command" 2>/dev/null); then
    default=$(complete -p -D) default=${default#*-F } default=${default%% *}
    "$default" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    if ! registered=$(complete -p "$command" 2>/dev/null) || [[ $registered == *_minimal* ]]; then
      echo "FAIL: the loader found no completion of $command" >&2
      exit 1
    fi
  fi
  function=${registered#*-F } function=${function%% *}
  COMPREPLY=()
  "$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $got == "$expected" ]]; then
    echo "'$line' completes to: $got"
  else
    echo "FAIL: '$line' completes to '$got', not '$expected'" >&2
    status=1
  fi
done
exit $status
SHELL
