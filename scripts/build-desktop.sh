#!/usr/bin/env bash
# Builds the native host into build/desktop (the binary is build/desktop/corvane). Configures
# only the first time; later runs rebuild what changed. This is the development and test build:
# it allows WebDriver automation (CORVANE_AUTOMATION), which release builds refuse.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/desktop"
if [ ! -f "$build/build.ninja" ] || ! grep -qs '^CORVANE_AUTOMATION:BOOL=ON$' "$build/CMakeCache.txt"; then
  cmake -S "$root/desktop" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_AUTOMATION=ON
fi
cmake --build "$build" --parallel "$(nproc)"
