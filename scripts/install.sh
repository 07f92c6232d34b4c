#!/usr/bin/env bash
# Installs whatever the build and the tests need and is not there yet; safe to run again.
# Debian packages come from scripts/packages/*.txt (one name a line), npm packages from the lock file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Debian 12's own nodejs is too old for the web toolchain, so Node.js is not installed from
# here: without a new enough one, stop before anything else rather than fail later unclearly.
"$root/scripts/check-node.sh" || exit 1

mapfile -t wanted < <(grep -hvE '^[[:space:]]*(#|$)' "$root"/scripts/packages/*.txt | sort -u)
# Node.js's own builds bring npm; Debian's nodejs leaves it to a package of its own.
if ! command -v npm >/dev/null 2>&1; then wanted+=(npm); fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "install: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  # Debian's emscripten brings Debian's nodejs, which must not come first on PATH.
  "$root/scripts/check-node.sh" || exit 1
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
