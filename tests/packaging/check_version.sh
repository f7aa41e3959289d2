#!/usr/bin/env bash
# check_version.sh VSTHOST MANPAGE CHANGELOG [PLUGIN]
# One version everywhere: vsthost --version, the manual page, the changelog's
# latest entry and the plug-in's effect name (when it is built) agree.
set -euo pipefail
vsthost=$1 page=$2 changelog=$3 plugin=${4:-}
status=0
version=$("$vsthost" --version | sed -n 's/^vsthost \([0-9][0-9.]*\)$/\1/p')
[ -n "$version" ] || { echo "FAIL: vsthost --version says '$("$vsthost" --version)'" >&2; exit 1; }
grep -q "\"vsthost $version\"" "$page" || { echo "FAIL: the manual page is not of $version" >&2; status=1; }
latest=$(grep -m1 '^Brassvelour ' "$changelog" || true)
[ "$latest" = "Brassvelour $version" ] ||
  { echo "FAIL: the changelog's latest entry is '$latest', not $version" >&2; status=1; }
if [ -n "$plugin" ]; then
  name=$("$vsthost" info "$plugin" | sed -n 's/^Effect name: *//p')
  [ "$name" = "Brassvelour $version" ] ||
    { echo "FAIL: the plug-in calls itself '$name', not Brassvelour $version" >&2; status=1; }
fi
[ $status -eq 0 ] && echo "everything is version $version"
exit $status
