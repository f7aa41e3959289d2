#!/usr/bin/env bash
# install-plugin.sh [--prefix DIR] [BUILD_DIR]
# Copies the Brassvelour.vst bundle from BUILD_DIR (default build/release) into
# DIR (default ~/.vst), where Linux hosts look for VST 2.4 plug-ins. The copy is
# made beside the destination and then moved into place, so a host scanning
# the folder never sees half a bundle. Prints the installed plug-in's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix="$HOME/.vst"
build="$top/build/release"
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ $# -ge 2 ] || { echo "install-plugin: --prefix needs a folder" >&2; exit 2; }
              prefix=$2; shift 2 ;;
    --prefix=*) prefix=${1#--prefix=}; shift ;;
    -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "install-plugin: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done

bundle="$build/Brassvelour.vst"
# The binary sits in the folder of the processor it was built for
# (Contents/x86_64-linux, Contents/aarch64-linux, ...).
binaries=("$bundle"/Contents/*-linux/Brassvelour.so)
if [ ! -f "${binaries[0]}" ]; then
  echo "install-plugin: $bundle/Contents/<arch>-linux/Brassvelour.so is not built" \
       "(build first: scripts/build.sh $build)" >&2
  exit 1
fi
arch_folder=$(basename "$(dirname "${binaries[0]}")")
mkdir -p "$prefix"
staging=$(mktemp -d "$prefix/.Brassvelour.vst.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cp -R "$bundle/." "$staging/"
chmod 755 "$staging"
old="$prefix/.Brassvelour.vst.old.$$"
if [ -e "$prefix/Brassvelour.vst" ]; then mv "$prefix/Brassvelour.vst" "$old"; fi
mv "$staging" "$prefix/Brassvelour.vst"
rm -rf "$old"
trap - EXIT
echo "$prefix/Brassvelour.vst/Contents/$arch_folder/Brassvelour.so"
