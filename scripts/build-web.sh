#!/usr/bin/env bash
# Builds the web application into web/dist (type check, then the Vite build).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
cd "$root/web"
npm run build
