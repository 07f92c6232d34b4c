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

# Debian's emscripten finds its JavaScript parser through NODE_PATH. Its configuration names the
# machine's /usr/bin/node; the compiler's JavaScript steps and CMake's test runner take the
# project's own instead.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export EM_NODE_JS="$corvane_node_bin/node"
emcmake cmake -S "$root/quote" -B "$out/wasm-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR:FILEPATH="$EM_NODE_JS" \
  -DCORVANE_WASM_OUT="$out/wasm" >/dev/null
ninja -C "$out/wasm-build"
