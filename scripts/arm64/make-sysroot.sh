#!/usr/bin/env bash
# make-sysroot.sh SYSROOT: unpacks Debian's arm64 packages listed in
# sysroot-packages.txt, with their dependencies, into SYSROOT, for the cross
# build to compile and link against and for qemu to run its programs with.
# apt runs with a state folder of its own (arm64 only, nothing installed), so
# the host's package database and its own packages are left untouched. Does
# nothing when SYSROOT already holds the packages of the current list.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sysroot=$1
list="$here/sysroot-packages.txt"
packages=$(sed -e 's/#.*//' "$list" | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
wanted=$(echo "$packages" | sha256sum | cut -c1-16)

mkdir -p "$(dirname "$sysroot")"
# One builder at a time; the others wait and then find it done.
exec 9>"$sysroot.lock"
flock 9
if [ "$(cat "$sysroot/.packages" 2>/dev/null)" = "$wanted" ]; then exit 0; fi

state="$sysroot.apt"
rm -rf "$sysroot" "$state"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/etc/apt.conf.d" \
         "$state/etc/preferences.d"
: >"$state/status"
cat >"$state/apt.conf" <<EOF
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";
APT::Sandbox::User "root";
Dir::State "$state";
Dir::State::Lists "$state/lists";
Dir::State::status "$state/status";
Dir::Cache "$state/cache";
Dir::Etc::Parts "$state/etc/apt.conf.d";
Dir::Etc::PreferencesParts "$state/etc/preferences.d";
EOF
export APT_CONFIG="$state/apt.conf"
echo "make-sysroot: fetching the arm64 package lists" >&2
apt-get update -q >"$state/update.log" 2>&1 || { cat "$state/update.log" >&2; exit 1; }
echo "make-sysroot: downloading the arm64 packages" >&2
# shellcheck disable=SC2086
apt-get install -q -y --download-only $packages >"$state/install.log" 2>&1 ||
  { cat "$state/install.log" >&2; exit 1; }

mkdir -p "$sysroot"
for deb in "$state"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
# Absolute symbolic links (libfoo.so -> /lib/...) must point into the sysroot.
find "$sysroot" -type l -lname '/*' | while read -r link; do
  ln -sfn "$sysroot$(readlink "$link")" "$link"
done
rm -rf "$state"
echo "$wanted" >"$sysroot/.packages"
echo "make-sysroot: $sysroot is ready" >&2
