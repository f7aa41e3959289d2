#!/usr/bin/env bash
# install-vsthost.sh [--bindir DIR] [BUILD_DIR]
# Copies vsthost from BUILD_DIR (default build/release) into DIR (default
# ~/.local/bin), so that the README's examples run as printed. The copy is
# made beside the destination and then moved into place. Prints the installed
# path, and says so when DIR is not on the PATH.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bindir="$HOME/.local/bin"
build="$top/build/release"
while [ $# -gt 0 ]; do
  case "$1" in
    --bindir) [ $# -ge 2 ] || { echo "install-vsthost: --bindir needs a folder" >&2; exit 2; }
              bindir=$2; shift 2 ;;
    --bindir=*) bindir=${1#--bindir=}; shift ;;
    -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "install-vsthost: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done

binary="$build/tools/host/vsthost"
if [ ! -x "$binary" ]; then
  echo "install-vsthost: $binary is not built (build first: scripts/build.sh $build)" >&2
  exit 1
fi
mkdir -p "$bindir"
staging=$(mktemp "$bindir/.vsthost.XXXXXX")
trap 'rm -f "$staging"' EXIT
cp "$binary" "$staging"
chmod 755 "$staging"
mv -f "$staging" "$bindir/vsthost"
trap - EXIT
echo "$bindir/vsthost"
case ":$PATH:" in
  *":$bindir:"*) ;;
  *) echo "install-vsthost: $bindir is not on your PATH yet; Debian's ~/.profile adds ~/.local/bin" \
          "at your next login, or run: export PATH=\"$bindir:\$PATH\"" >&2 ;;
esac
