#!/usr/bin/env bash
# Makes the release package, the .deb a user installs and program updates start: builds the host
# into a tree of its own, build/release (Release, without automation or tests), around the web
# application that scripts/build.sh built into web/dist, and makes the package there (stripped,
# its dependencies from dpkg-shlibdeps). Fails when lintian finds an error in it or
# desktop-file-validate finds fault with its desktop entry; prints its path and size.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/release"

# Without web/dist the host would embed its test pages.
if [ ! -f "$root/web/dist/index.html" ]; then
  echo "package: no web application in web/dist; run scripts/build.sh first" >&2
  exit 1
fi
cmake -S "$root/desktop" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_AUTOMATION=OFF \
  -DCORVANE_DEV_SERVER=OFF -DBUILD_TESTING=OFF > /dev/null
cmake --build "$build" --parallel
rm -f "$build"/*.deb
cmake --build "$build" --target package > /dev/null
debs=("$build"/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package: CPack made no single .deb in $build" >&2
  exit 1
fi
deb=${debs[0]}

entries=$(mktemp -d)
trap 'rm -rf "$entries"' EXIT
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$entries" --wildcards './usr/share/applications/*.desktop'
# It exits 0 on what it only warns about; an entry it says anything about is not clean.
if ! complaints=$(desktop-file-validate "$entries"/usr/share/applications/*.desktop 2>&1) || [ -n "$complaints" ]; then
  echo "package: desktop-file-validate finds fault with the desktop entry:" >&2
  printf '%s\n' "$complaints" >&2
  exit 1
fi
lintian --allow-root --fail-on error "$deb"

echo "package: $deb ($(numfmt --to=iec-i --suffix=B "$(stat -c %s "$deb")"))"
