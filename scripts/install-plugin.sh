#!/usr/bin/env bash
# install-plugin.sh [--prefix DIR | --vst-dir DIR --lv2-dir DIR --clap-dir DIR] [BUILD_DIR]
# Copies the plug-in from BUILD_DIR (default build/release) where Linux hosts
# look for it: Brassvelour.vst (VST 2.4) into ~/.vst, brassvelour.lv2 (LV2)
# into ~/.lv2 and Brassvelour.clap (CLAP) into ~/.clap; with --prefix DIR into
# DIR/lib/vst, DIR/lib/lv2 and DIR/lib/clap (as `cmake --install` does). Each
# copy is made beside its destination and then moved into place, so a host
# scanning the folder never sees half a plug-in. Prints the installed VST
# plug-in's path, then the LV2 bundle's and the CLAP file's (when built).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
vst_dir="$HOME/.vst"
lv2_dir="$HOME/.lv2"
clap_dir="$HOME/.clap"
build="$top/build/release"
folder_argument() {
  [ -n "${2:-}" ] || { echo "install-plugin: $1 needs a folder" >&2; exit 2; }
}
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) folder_argument "$@"; vst_dir=$2/lib/vst; lv2_dir=$2/lib/lv2; clap_dir=$2/lib/clap
              shift 2 ;;
    --prefix=*) prefix=${1#--prefix=}; vst_dir=$prefix/lib/vst; lv2_dir=$prefix/lib/lv2
                clap_dir=$prefix/lib/clap; shift ;;
    --vst-dir) folder_argument "$@"; vst_dir=$2; shift 2 ;;
    --lv2-dir) folder_argument "$@"; lv2_dir=$2; shift 2 ;;
    --clap-dir) folder_argument "$@"; clap_dir=$2; shift 2 ;;
    -h|--help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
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

clap="$build/clap-plugins/Brassvelour.clap"
if [ -f "$clap" ]; then
  mkdir -p "$clap_dir"
  staged=$(mktemp "$clap_dir/.Brassvelour.clap.XXXXXX")
  cp "$clap" "$staged"
  chmod 755 "$staged"
  mv "$staged" "$clap_dir/Brassvelour.clap"
  echo "$clap_dir/Brassvelour.clap"
fi
