#!/bin/sh
# Passes when the plug-in exports exactly its entry points and nothing else:
# VSTPluginMain and main from a shared object's dynamic symbol table, or
# VSTPluginMain alone from a Windows DLL's export table.
set -eu
so=$1
if [ "$(head -c 2 "$so")" = MZ ]; then
  defined=$(x86_64-w64-mingw32-objdump -p "$so" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' |
    sort | tr '\n' ' ')
  expected="VSTPluginMain "
else
  defined=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort | tr '\n' ' ')
  expected="VSTPluginMain main "
fi
if [ "$defined" != "$expected" ]; then
  echo "unexpected exports from $so: $defined" >&2
  exit 1
fi
