#!/usr/bin/env bash
# package.sh [--output DIR]
# Builds the Debian package brassvelour_<version>-1_<arch>.deb from a clean
# build (in build/package) and checks it with lintian. The package holds what
# the install rules stage under /usr: the VST 2.4 bundle in /usr/lib/vst, the
# LV2 bundle in /usr/lib/lv2 when the checkout builds one, Brassvelour.clap in
# /usr/lib/clap, vsthost with its
# manual page and bash completion, and the copyright file and changelogs in
# /usr/share/doc/brassvelour. Prints the package's path (default folder:
# build/deb). Fails when lintian reports an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
output="$top/build/deb"
while [ $# -gt 0 ]; do
  case "$1" in
    --output) [ $# -ge 2 ] || { echo "package: --output needs a folder" >&2; exit 2; }
              output=$2; shift 2 ;;
    --output=*) output=${1#--output=}; shift ;;
    -h|--help) sed -n '2,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "package: unknown argument $1" >&2; exit 2 ;;
  esac
done

"$top/scripts/install-deps.sh"
"$top/scripts/install-deps.sh" "$top/scripts/packages-on-demand/package.txt"

build="$top/build/package"
rm -rf "$build"
echo "== Building (Release, without tests) in $build ==" >&2
# Debian's hardening (fortified string functions, stack protector, read-only
# relocations bound at load time); the optimisation flags stay the project's.
hardening="$(dpkg-buildflags --get CPPFLAGS) -fstack-protector-strong"
CFLAGS="$hardening" CXXFLAGS="$hardening" LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now" \
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DBRASSVELOUR_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
revision=1
arch=$(dpkg --print-architecture)
name=brassvelour
stage="$build/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
if [ ! -x "$stage/usr/bin/vsthost" ] || [ ! -d "$stage/usr/lib/vst/Brassvelour.vst" ]; then
  echo "package: the install rules staged no plug-in or no vsthost under $stage" >&2
  exit 1
fi

# What dh_compress and dh_fixperms would do: manual pages and changelogs
# compressed reproducibly, plain permissions (plug-ins are loaded, not run).
doc="$stage/usr/share/doc/$name"
find "$stage/usr/share/man" -type f ! -name '*.gz' -exec gzip -9nf {} +
gzip -9nf "$doc/changelog"
cat >"$build/changelog.Debian" <<CHANGES
$name ($version-$revision) unstable; urgency=medium

  * Package of Brassvelour $version, built by scripts/package.sh.

 -- ${BRASSVELOUR_MAINTAINER:-Brassvelour maintainers <brassvelour@pendrawickholme.example>}  $(date -R -d "@${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)}")
CHANGES
gzip -9nc "$build/changelog.Debian" >"$doc/changelog.Debian.gz"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/"*

# Runtime dependencies from the binaries' own needs; the compiler's notes go.
elves=()
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("$file")
done < <(find "$stage" -type f -print0)
strip --remove-section=.comment --remove-section=.note "${elves[@]}"
mkdir -p "$build/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" >"$build/debian/control"
depends=$(cd "$build" && dpkg-shlibdeps -O "${elves[@]}" | sed -n 's/^shlibs:Depends=//p')

# The LV2 bundle, when the checkout builds one, is named in the description.
formats="VST 2.4" lv2_description=""
if [ -d "$stage/usr/lib/lv2/brassvelour.lv2" ]; then
  formats="VST 2.4, LV2"
  lv2_description=" The same effect as an LV2 plug-in, with the same editor and factory
 presets, is installed into /usr/lib/lv2 for LV2 hosts (Ardour, Carla,
 Qtractor, jalv and others).
"
fi
clap_description=""
if [ -f "$stage/usr/lib/clap/Brassvelour.clap" ]; then
  formats="$formats, CLAP"
  clap_description=" As a CLAP plug-in it is installed into /usr/lib/clap for CLAP hosts
 (Bitwig Studio, REAPER, Qtractor and others).
"
fi
mkdir -p "$stage/DEBIAN"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: $name
Version: $version-$revision
Architecture: $arch
Maintainer: ${BRASSVELOUR_MAINTAINER:-Brassvelour maintainers <brassvelour@pendrawickholme.example>}
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: sound
Priority: optional
Description: stereo delay audio plug-in ($formats) and a command-line plug-in host
 Brassvelour is a stereo delay with a resonant filter in its repeats, tempo
 sync and MIDI control, for Linux music software that loads VST 2.4
 plug-ins (Ardour, REAPER, Bitwig Studio, Qtractor, Carla and others). Its
 bundle is installed into /usr/lib/vst, where these hosts look for plug-ins.
$lv2_description$clap_description .
 vsthost, also in this package, shows what a host sees of any VST 2.4
 plug-in, renders audio files through it offline, keeps its settings in
 state files and opens its editor in a window.
CONTROL
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p "$output"
deb="$output/${name}_${version}-${revision}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null

echo "== lintian ==" >&2
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
[ -z "$report" ] || echo "$report" >&2
if grep -q '^E: ' <<<"$report"; then
  echo "package: lintian reports errors in $deb" >&2
  exit 1
fi
echo "$deb"
