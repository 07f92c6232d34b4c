#!/usr/bin/env bash
# Builds the quotation engine: natively (library, quote_cli, tests) into build/quote, and as
# the WebAssembly module with its glue into build/quote/wasm, where the web build takes it.
# Both builds are incremental.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
out="$root/build/quote"

cmake -S "$root/quote" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$out"

# Debian's emscripten finds its JavaScript parser through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$root/quote" -B "$out/wasm-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVANE_WASM_OUT="$out/wasm" >/dev/null
ninja -C "$out/wasm-build"
