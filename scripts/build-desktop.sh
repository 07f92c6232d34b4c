#!/usr/bin/env bash
# Builds the native host into build/desktop (the binary is build/desktop/corvane). Configures
# only the first time; later runs rebuild what changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/desktop"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root/desktop" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)"
