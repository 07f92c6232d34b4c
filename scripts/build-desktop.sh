#!/usr/bin/env bash
# Builds the native host into build/desktop (the binary is build/desktop/corvane). Configures
# only the first time (or when it was configured with another node); later runs rebuild what
# changed. This is the development and test build: it allows WebDriver automation
# (CORVANE_AUTOMATION), which release builds refuse.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
build="$root/build/desktop"
cache="$build/CMakeCache.txt"
# The test pages are built with the project's own node and npx, not with what CMake would
# find on the machine.
if [ ! -f "$build/build.ninja" ] || ! grep -qs '^CORVANE_AUTOMATION:BOOL=ON$' "$cache" \
  || ! grep -qsxF "CORVANE_NODE:FILEPATH=$corvane_node_bin/node" "$cache"; then
  cmake -S "$root/desktop" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_AUTOMATION=ON \
    -DCORVANE_NODE:FILEPATH="$corvane_node_bin/node" -DCORVANE_NPX:FILEPATH="$corvane_node_bin/npx"
fi
cmake --build "$build" --parallel "$(nproc)"
