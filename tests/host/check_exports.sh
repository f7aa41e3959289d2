#!/bin/sh
# Passes when the shared object's dynamic symbol table defines exactly the
# plug-in entry points and nothing else.
set -eu
so=$1
defined=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort | tr '\n' ' ')
if [ "$defined" != "VSTPluginMain main " ]; then
  echo "unexpected exports from $so: $defined" >&2
  exit 1
fi
