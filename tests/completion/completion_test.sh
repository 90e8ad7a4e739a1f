#!/usr/bin/env bash
# Usage: completion_test.sh BASH_COMPLETION_FILE
# The bash completion of conetree as the shell runs it: what a partial word completes to.
# Needs bash-completion (scripts/install-deps --test installs it).
set -uo pipefail
source /usr/share/bash-completion/bash_completion || exit 1
source "$1" || exit 1
cd "$(mktemp -d)" && mkdir folder && touch tree.txt

failed=0
# expect WORDS... = REPLY: completing the last word of WORDS gives REPLY.
expect() {
  local words=() reply
  while [ "$1" != "=" ]; do words+=("$1"); shift; done
  shift
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE="${words[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _conetree conetree "${words[-1]}" "${words[-2]}"
  reply="$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')"
  if [ "${reply% }" != "$*" ]; then
    echo "FAIL: '${words[*]}' completes to '${reply% }', not '$*'"
    failed=1
  fi
}
expect conetree --lay = --layout
expect conetree --layout s = sized sunflower
expect conetree --layout=cl = classic
expect conetree --hud-on "" = click over
expect conetree --color-s = --color-scale
expect conetree scan --exclude-f = --exclude-from
expect conetree scan --lay =
expect conetree sc = scan
expect conetree t = tree.txt
expect conetree --dir f = folder
expect conetree scan "" = folder
expect conetree --precision "" =
exit $failed
