#!/usr/bin/env bash
# package-windows.sh BUILD_DIR
# Packs a Windows build (made by scripts/build-windows.sh BUILD_DIR, with the
# targets Brassvelour and vsthost) into BUILD_DIR/Brassvelour-<version>-windows-x64.zip:
# Brassvelour.dll, Brassvelour.clap once the Windows build makes one,
# vsthost.exe, and a read-me saying where hosts look for plug-ins. Prints the
# zip's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ] || [ "${1#-}" != "$1" ]; then
  sed -n '2,7s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
"$top/scripts/install-deps.sh" "$top/scripts/packages-on-demand/windows-package.txt"

version=$(sed -n 's/^project(Brassvelour VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
name="Brassvelour-$version-windows-x64"
dll="$build/Brassvelour.vst/Contents/x86_64-win/Brassvelour.dll"
host="$build/tools/host/vsthost.exe"
# The CLAP build for Windows does not exist yet; packed when it does.
clap="$build/Brassvelour.clap"
for file in "$dll" "$host"; do
  [ -f "$file" ] || { echo "package-windows: $file is missing: build it first" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp "$dll" "$host" "$stage/$name/"
if [ -f "$clap" ]; then cp "$clap" "$stage/$name/"; fi
# Without the symbols only a debugger reads.
for binary in "$stage/$name"/*.dll "$stage/$name"/*.exe "$stage/$name"/*.clap; do
  if [ -f "$binary" ]; then x86_64-w64-mingw32-strip --strip-unneeded "$binary"; fi
done
# Plain text with Windows line endings, so Notepad shows it as written.
sed "s/@VERSION@/$version/; s/\$/\r/" "$top/scripts/windows/README.txt.in" \
  >"$stage/$name/README.txt"

zip_file="$build/$name.zip"
rm -f "$zip_file"
# Without extra attributes (owners, times beyond the DOS ones), as Windows' own zip files are.
(cd "$stage" && zip -q -X -r "$zip_file" "$name")
echo "$zip_file"
