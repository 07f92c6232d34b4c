#!/usr/bin/env bash
# Builds the web application into web/dist (type check, then the Vite build). Nothing is built
# when web/dist holds the build of the inputs as they are now: the sources the type check and
# the build read, the lock file, the build settings, NODE_ENV and the engine's module. The
# digest of those inputs is kept inside web/dist, so any other build there (the web README's
# own `npm run build` with other settings) empties it away and the next run builds again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
cd "$root/web"
stamp=dist/.corvane-build-inputs

inputs_digest() {
  {
    node --version
    # The build settings from the environment (web/.env.example names them) and NODE_ENV, which
    # picks Vite's mode; .env files are among the files.
    env | grep -E '^(VITE_[^=]*|NODE_ENV)=' | LC_ALL=C sort || true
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
echo "$want" > "$stamp"
