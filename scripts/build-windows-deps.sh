#!/usr/bin/env bash
# build-windows-deps.sh CACHE_DIR
# Fetches Debian 12's source packages of pixman, libpng and cairo (versions
# pinned below), applies Debian's patches, and cross-builds them for 64-bit
# Windows as static libraries into CACHE_DIR/prefix (headers, libraries,
# pkg-config files), for the editor's Windows build; zlib is Debian's own
# mingw-w64 build. apt works from a configuration of its own under CACHE_DIR
# (its sources list with a deb-src entry, its lists, its cache): the system's
# apt configuration is not touched. A library already in the prefix is not
# built again. The test command runs it for the editor's Windows build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ] || [ "${1#-}" != "$1" ]; then
  sed -n '2,10s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
"$top/scripts/install-deps.sh" "$top/scripts/packages/windows-deps.txt"
mkdir -p "$1"
cache=$(cd "$1" && pwd)
prefix="$cache/prefix"
host=x86_64-w64-mingw32
jobs=$(nproc)

# Debian 12's versions: the builds are reproducible from these alone. The
# archive keeps only a package's current version, so a point release that
# replaces one means updating it here (apt-get source then says it is gone).
pixman_version=0.42.2-1
libpng_version=1.6.39-2+deb12u5
cairo_version=1.16.0-7

apt_root="$cache/apt"
mkdir -p "$apt_root/sources.list.d" "$apt_root/state/lists/partial" "$apt_root/cache/archives/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_root/sources.list"
apt_private=(-o Dir::Etc::SourceList="$apt_root/sources.list"
             -o Dir::Etc::SourceParts="$apt_root/sources.list.d"
             -o Dir::State="$apt_root/state" -o Dir::State::status=/var/lib/dpkg/status
             -o Dir::Cache="$apt_root/cache" -o APT::Sandbox::User=root)

# The source package's original tarball, unpacked into CACHE_DIR/src/<name>,
# with Debian's changes to it applied (libpng's security fixes among them):
# the patch series of a "3.0 (quilt)" package, or the diff of a "1.0" one.
# The tarball's configure script and makefiles are kept, not regenerated, so
# a patch that changes only the build system (cairo's export lists, libpng's
# new test program) has no effect on these static builds; marking the
# generated files newer keeps make from trying to regenerate them. A mirror
# that lacks Debian's changes (as happens) is said, not a failure; apt keeps
# only files that match the checksums of the package's description. The tree
# is made in a scratch folder and renamed when whole.
fetch() {
  local package=$1 version=$2 download="$cache/download/$1" folder="$cache/src/$1"
  [ -d "$folder" ] && return
  mkdir -p "$download"
  (cd "$download" && apt-get "${apt_private[@]}" source --download-only -q "$package=$version" \
    >"$download/apt.log" 2>&1) || true
  local tarball
  tarball=$(compgen -G "$download/${package}_*.orig.tar.*" | head -n 1) || true
  if [ -z "$tarball" ]; then
    echo "build-windows-deps: no source of $package $version; see $download/apt.log" >&2
    exit 1
  fi
  local scratch="$folder.partial"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  tar -xf "$tarball" -C "$scratch" --strip-components=1
  apply_debian_changes "$package" "$download" "$scratch"
  mv "$scratch" "$folder"
}

apply_debian_changes() {
  local package=$1 download=$2 tree=$3 debian diff
  debian=$(compgen -G "$download/${package}_*.debian.tar.*" | head -n 1) || true
  diff=$(compgen -G "$download/${package}_*.diff.gz" | head -n 1) || true
  if [ -n "$debian" ]; then
    tar -xf "$debian" -C "$tree"
    local series="$tree/debian/patches/series" patch count=0
    if [ -f "$series" ]; then
      while read -r patch _; do
        case $patch in '' | '#'*) continue ;; esac
        patch -d "$tree" -p1 --quiet --batch <"$tree/debian/patches/$patch" ||
          { echo "build-windows-deps: $package: Debian's $patch does not apply" >&2; exit 1; }
        count=$((count + 1))
      done <"$series"
    fi
    echo "build-windows-deps: $package: $count of Debian's patches applied"
  elif [ -n "$diff" ]; then
    zcat "$diff" | patch -d "$tree" -p1 --quiet --batch ||
      { echo "build-windows-deps: $package: Debian's diff does not apply" >&2; exit 1; }
    echo "build-windows-deps: $package: Debian's diff applied"
  else
    echo "build-windows-deps: $package: Debian's changes are not on this mirror;" \
      "building the original source" >&2
  fi
  # One whole second after the last patch was written, so that every generated
  # file is newer than every patched source, and none newer than another.
  sleep 1
  local now
  now=$(date +%s)
  find "$tree" \( -name configure -o -name Makefile.in -o -name aclocal.m4 -o -name config.h.in \) \
    -exec touch -d "@$now" {} +
}

# ./configure for Windows, static only, then make and install in the
# folder given (cairo's test suite wants FreeType: only its library is built).
build() {
  local name=$1 marker=$2 folder=$3; shift 3
  [ -e "$prefix/$marker" ] && return
  local started=$SECONDS
  (cd "$cache/src/$name" &&
    ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared "$@" >build.log 2>&1 &&
    make -C "$folder" -j "$jobs" >>build.log 2>&1 && make -C "$folder" install >>build.log 2>&1) ||
    { echo "build-windows-deps: $name failed; see $cache/src/$name/build.log" >&2; exit 1; }
  echo "build-windows-deps: $name built in $((SECONDS - started)) s"
}

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig" PKG_CONFIG_PATH=
export CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"

# A cache made from other sources (other versions, or before Debian's changes
# were applied) is made again whole.
recipe="pixman $pixman_version, libpng $libpng_version, cairo $cairo_version; Debian's changes applied"
if [ "$(cat "$cache/recipe" 2>/dev/null)" != "$recipe" ]; then
  rm -rf "$prefix" "$cache/src"
  mkdir -p "$cache"
  echo "$recipe" >"$cache/recipe"
fi

# The source index once per cache folder.
if ! compgen -G "$apt_root/state/lists/*Sources*" >/dev/null; then
  apt-get "${apt_private[@]}" update -q >/dev/null
fi
fetch pixman "$pixman_version"
fetch libpng1.6 "$libpng_version"
fetch cairo "$cairo_version"

build pixman lib/libpixman-1.a . --disable-gtk --disable-libpng --disable-openmp
build libpng1.6 lib/libpng16.a . --disable-tests
# The Win32 surface and fonts, PNG; nothing of X11, FreeType, fontconfig or the
# vector surfaces. Programs that link it add -lgdi32 -lmsimg32 (and -lssp).
build cairo lib/libcairo.a src --enable-win32 --enable-win32-font --enable-png \
  --disable-xlib --disable-xcb --disable-ft --disable-fc --disable-quartz --disable-script \
  --disable-ps --disable-pdf --disable-svg --disable-gobject --disable-trace \
  --disable-interpreter --disable-symbol-lookup --disable-valgrind \
  CFLAGS="-O2 -DCAIRO_WIN32_STATIC_BUILD" LIBS="-lssp"
echo "build-windows-deps: pixman, libpng and cairo for Windows are in $prefix"
