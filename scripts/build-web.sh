#!/usr/bin/env bash
# Builds the web application into web/dist (type check, then the Vite build). Nothing is built
# when none of its inputs changed since the last build: the sources the type check and the
# build read, the lock file, the build settings and the engine's module.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
cd "$root/web"
stamp="$root/build/web-build.stamp"

inputs_digest() {
  {
    node --version
    # The build settings from the environment (web/.env.example names them); .env files are among the files.
    env | grep -E '^VITE_' | LC_ALL=C sort || true
    {
      find src web-workers standin tests public -type f -print0
      find . -maxdepth 1 -type f \( -name '*.ts' -o -name '*.json' -o -name '*.html' -o -name '.env*' \) -print0
      find "$root/build/quote/wasm" -maxdepth 1 -type f -print0 2> /dev/null
    } | LC_ALL=C sort -z | xargs -0 sha256sum
  } | sha256sum | cut -d' ' -f1
}

want=$(inputs_digest)
if [ -f "$stamp" ] && [ -f dist/index.html ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "web: nothing changed since the last build"
  exit 0
fi
rm -f "$stamp"
npm run build
mkdir -p "$(dirname "$stamp")"
echo "$want" > "$stamp"
