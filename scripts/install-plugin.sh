#!/usr/bin/env bash
# install-plugin.sh [--prefix DIR | --vst-dir DIR --lv2-dir DIR] [BUILD_DIR]
# Copies both bundles from BUILD_DIR (default build/release) where Linux hosts
# look for them: Brassvelour.vst (VST 2.4) into ~/.vst and brassvelour.lv2
# (LV2) into ~/.lv2; with --prefix DIR into DIR/lib/vst and DIR/lib/lv2 (as
# `cmake --install` does). Each copy is made beside its destination and then
# moved into place, so a host scanning the folder never sees half a bundle.
# Prints the installed VST plug-in's path, then the LV2 bundle's (when built).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
vst_dir="$HOME/.vst"
lv2_dir="$HOME/.lv2"
build="$top/build/release"
folder_argument() {
  [ -n "${2:-}" ] || { echo "install-plugin: $1 needs a folder" >&2; exit 2; }
}
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) folder_argument "$@"; vst_dir=$2/lib/vst; lv2_dir=$2/lib/lv2; shift 2 ;;
    --prefix=*) vst_dir=${1#--prefix=}/lib/vst; lv2_dir=${1#--prefix=}/lib/lv2; shift ;;
    --vst-dir) folder_argument "$@"; vst_dir=$2; shift 2 ;;
    --lv2-dir) folder_argument "$@"; lv2_dir=$2; shift 2 ;;
    -h|--help) sed -n '2,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "install-plugin: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done

# install_bundle SOURCE FOLDER NAME: FOLDER/NAME becomes a copy of SOURCE.
install_bundle() {
  local source=$1 folder=$2 name=$3
  mkdir -p "$folder"
  local staging
  staging=$(mktemp -d "$folder/.$name.XXXXXX")
  trap 'rm -rf "$staging"' EXIT
  cp -R "$source/." "$staging/"
  chmod 755 "$staging"
  local old="$folder/.$name.old.$$"
  if [ -e "$folder/$name" ]; then mv "$folder/$name" "$old"; fi
  mv "$staging" "$folder/$name"
  rm -rf "$old"
  trap - EXIT
}

# The binary sits in the folder of the processor it was built for
# (Contents/x86_64-linux, Contents/aarch64-linux, ...).
binaries=("$build"/Brassvelour.vst/Contents/*-linux/Brassvelour.so)
if [ ! -f "${binaries[0]}" ]; then
  echo "install-plugin: $build/Brassvelour.vst/Contents/<arch>-linux/Brassvelour.so is not built" \
       "(build first: scripts/build.sh $build)" >&2
  exit 1
fi
arch_folder=$(basename "$(dirname "${binaries[0]}")")
install_bundle "$build/Brassvelour.vst" "$vst_dir" Brassvelour.vst
echo "$vst_dir/Brassvelour.vst/Contents/$arch_folder/Brassvelour.so"

lv2="$build/lv2-bundles/brassvelour.lv2"
if [ -f "$lv2/brassvelour_dsp.so" ]; then
  install_bundle "$lv2" "$lv2_dir" brassvelour.lv2
  echo "$lv2_dir/brassvelour.lv2"
fi
