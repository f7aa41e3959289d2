#!/usr/bin/env bash
# check_manual_page.sh VSTHOST MANPAGE [PLUGIN]
# The manual page documents exactly the commands and options that vsthost's
# own help lists, carries the program's version, and renders without warnings;
# given Brassvelour's plug-in, its state file example loads as printed.
set -euo pipefail
vsthost=$1
page=$2
plugin=${3:-}
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# Options at the start of a help line: "  --name ..." or "  -q, --quiet ...".
help_options() {
  "$vsthost" help "$1" | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p' | sort -u
}
# Options in the tagged paragraphs (.TP) of the page's subsection for COMMAND.
page_options() {
  sed 's/\\-/-/g' "$page" |
    awk -v cmd="$1" '/^\.S[SH] /{ inside = ($2 == cmd) } inside && tp { print } { tp = /^\.TP/ }' |
    grep -o -e '--[a-z][a-z-]*' | sort -u
}

commands=$("$vsthost" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "vsthost --help lists no commands"
for command in $commands; do
  grep -q "^\.SS $command " "$page" || fail "the page has no section for '$command'"
  if ! diff <(help_options "$command") <(page_options "$command") >/dev/null; then
    fail "options of '$command' differ (< help, > page):"
    diff <(help_options "$command") <(page_options "$command") >&2 || true
  fi
done
grep -q '^\.SS help COMMAND' "$page" || fail "the page has no section for 'help'"
for option in --help --version --quiet; do
  sed 's/\\-/-/g' "$page" | awk '/^\.SH GENERAL OPTIONS/{g=1} /^\.SH /&&!/GENERAL/{g=0} g' |
    grep -q -e "$option" || fail "GENERAL OPTIONS lacks $option"
done
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -q "^\.SH $section" "$page" || fail "the page has no $section section"
done

version=$("$vsthost" --version | sed 's/^vsthost //')
grep -q "^\.TH VSTHOST 1 .*\"vsthost $version\"" "$page" || fail "the page is not of version $version"

if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns: $warnings"
fi
# The state file printed under STATE FILES, with groff's escapes undone.
if [ -n "$plugin" ]; then
  example=$(mktemp)
  trap 'rm -f "$example"' EXIT
  awk '/^\.SH /{ inside = ($2 == "STATE") } inside' "$page" |
    awk '/^\.fi/{ exit } shown { print } /^\.nf/{ shown = 1 }' |
    sed -e 's/\\-/-/g' -e 's/\\&//g' >"$example"
  [ -s "$example" ] || fail "the page shows no state file under STATE FILES"
  program=$(sed -n 's/^program [0-9]* //p' "$example")
  if ! shown=$("$vsthost" info "$plugin" --state "$example" 2>&1); then
    fail "vsthost refuses the STATE FILES example: $shown"
  elif ! grep -qF "$program" <<<"$shown"; then
    fail "the STATE FILES example's program '$program' is not what vsthost shows: $shown"
  fi
fi

[ $status -eq 0 ] && echo "manual page matches vsthost $version"
exit $status
