#!/usr/bin/env bash
# Installs whatever the build and the tests need and is not there yet; safe to run again.
# Debian packages come from scripts/packages/*.txt (one name a line), the project's own Node.js
# from scripts/node-toolchain.txt (scripts/install-node.sh), npm packages from the lock file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

mapfile -t wanted < <(grep -hvE '^[[:space:]]*(#|$)' "$root"/scripts/packages/*.txt | sort -u)
# Fetching the project's Node.js takes an npm: the project's own once it is there, else the
# machine's, else Debian's (which runs on Debian's nodejs).
if ! command -v npm >/dev/null 2>&1; then wanted+=(npm); fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "install: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

"$root/scripts/install-node.sh"
"$root/scripts/check-node.sh"

# npm ci wipes node_modules, so run it only when the lock file or the Node.js it installs with
# changed since the last install.
if [ -f "$root/web/package-lock.json" ]; then
  stamp="$root/web/node_modules/.corvane-lock"
  want=$(cat "$root/web/package-lock.json" "$root/scripts/node-toolchain.txt" | sha256sum | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    (cd "$root/web" && npm ci --no-audit --no-fund)
    echo "$want" > "$stamp"
  fi
fi
