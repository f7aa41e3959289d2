#!/bin/sh
# Passes when a Windows DLL imports from Windows' own DLLs alone, so that it
# needs no other DLL beside it: the C++ runtime, winpthreads and every
# library must be linked in.
set -eu
dll=$1
imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports read from $dll" >&2; exit 1; }
status=0
for name in $imports; do
  case $(echo "$name" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll | msvcrt.dll | user32.dll | gdi32.dll | msimg32.dll | shell32.dll | ole32.dll | \
      advapi32.dll | comdlg32.dll | shlwapi.dll | api-ms-win-*.dll) ;;
    *) echo "$dll needs $name beside it" >&2; status=1 ;;
  esac
done
exit $status
