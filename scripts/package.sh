#!/usr/bin/env bash
# Makes the release package, the .deb a user installs and program updates start: builds the host
# into a tree of its own, build/release (Release, without automation or tests, with the
# distribution's hardening flags from dpkg-buildflags), around the web application that
# scripts/build.sh built into web/dist, and makes the package there (stripped, its dependencies
# from dpkg-shlibdeps, its copyright file listing every embedded third-party component with its
# licence, its dates the commit's, so that two builds of one commit are the same file). Fails
# when lintian finds an error or a hardening fault in it, or desktop-file-validate finds fault
# with its desktop entry; prints its path and size.
#
# The updater's public key is the build setting CORVANE_UPDATER_PUBKEY (Base64 of a minisign
# public-key file), taken from the environment. Without it the package would trust the test
# key, which verifies nothing real: that takes --test-key, for packages that are tried and
# tested, never published.
#
#     scripts/package.sh [--test-key]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/release"

test_key=$(base64 -w0 "$root/desktop/config/updater-test.pub")
use_test_key=false
for arg in "$@"; do
  case $arg in
    --test-key) use_test_key=true ;;
    *) echo "package: unknown option $arg (usage: scripts/package.sh [--test-key])" >&2; exit 2 ;;
  esac
done
if $use_test_key; then
  key=$test_key
elif [ -z "${CORVANE_UPDATER_PUBKEY:-}" ] || [ "$CORVANE_UPDATER_PUBKEY" = "$test_key" ]; then
  echo "package: no updater key: set CORVANE_UPDATER_PUBKEY to the Base64 of the release's minisign public-key file, or pass --test-key for a package that is only tried" >&2
  exit 1
else
  key=$CORVANE_UPDATER_PUBKEY
fi

# Without web/dist the host would embed its test pages.
if [ ! -f "$root/web/dist/index.html" ] || [ ! -f "$root/web/dist/.corvane-third-party.json" ]; then
  echo "package: no web application in web/dist; run scripts/build.sh first" >&2
  exit 1
fi

cd "$root"
. "$root/scripts/commit-date.sh"
# Debian's hardening, bind-now included; the build folder's path is mapped out of the binary.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"

mkdir -p "$build"
python3 "$root/scripts/copyright.py" --notice "$root/desktop/config/copyright" --web "$root/web" \
  --list "$root/web/dist/.corvane-third-party.json" --native "$root/desktop/config/native-components.txt" \
  --out "$build/copyright"

cmake -S "$root/desktop" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_AUTOMATION=OFF \
  -DCORVANE_DEV_SERVER=OFF -DBUILD_TESTING=OFF -DCORVANE_UPDATER_PUBKEY="$key" \
  -DCORVANE_COPYRIGHT_FILE="$build/copyright" \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" > /dev/null
cmake --build "$build" --parallel
"$root/scripts/make-deb.sh" "$build"
deb=$(cat "$build/package-path")

entries=$(mktemp -d)
trap 'rm -rf "$entries"' EXIT
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$entries" --wildcards './usr/share/applications/*.desktop'
# It exits 0 on what it only warns about; an entry it says anything about is not clean.
if ! complaints=$(desktop-file-validate "$entries"/usr/share/applications/*.desktop 2>&1) || [ -n "$complaints" ]; then
  echo "package: desktop-file-validate finds fault with the desktop entry:" >&2
  printf '%s\n' "$complaints" >&2
  exit 1
fi
# Errors fail it, and so does any hardening tag, whatever lintian's own level for it.
lintian_out=$(lintian --allow-root --display-info "$deb" 2>&1) || lintian_status=$?
printf '%s\n' "$lintian_out"
if [ "${lintian_status:-0}" -ne 0 ] || grep -qE '^E: |hardening-' <<< "$lintian_out"; then
  echo "package: lintian finds fault with $deb" >&2
  exit 1
fi

echo "package: $deb ($(numfmt --to=iec-i --suffix=B "$(stat -c %s "$deb")"))"
