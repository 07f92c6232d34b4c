#!/usr/bin/env bash
# Builds everything in dependency order: the engine (native and WebAssembly), the web
# application (which embeds the engine's module), then the host (which embeds web/dist).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for half in quote web desktop; do
  script="$root/scripts/build-$half.sh"
  if [ -x "$script" ]; then
    echo "== build $half"
    "$script"
  fi
done
