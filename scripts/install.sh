#!/usr/bin/env bash
# Installs whatever the build and the tests need and is not there yet; safe to run again.
# Debian packages come from scripts/packages/*.txt (one name a line), npm packages from the lock file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

mapfile -t wanted < <(grep -hvE '^[[:space:]]*(#|$)' "$root"/scripts/packages/*.txt | sort -u)
# Node.js 20 or newer is expected; Debian 12's own nodejs is 18, which the web toolchain refuses.
if ! command -v node >/dev/null 2>&1; then wanted+=(nodejs npm); fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "install: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# npm ci wipes node_modules, so run it only when the lock file changed since the last install.
if [ -f "$root/web/package-lock.json" ]; then
  stamp="$root/web/node_modules/.corvane-lock"
  want=$(sha256sum "$root/web/package-lock.json" | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    (cd "$root/web" && npm ci --no-audit --no-fund)
    echo "$want" > "$stamp"
  fi
fi
