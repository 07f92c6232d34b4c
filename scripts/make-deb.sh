#!/usr/bin/env bash
# Makes the .deb of a built release tree (CPack), and writes its path to <tree>/package-path.
# scripts/package.sh runs it after the build; scripts/test-package.sh runs it again on the same
# tree to see that the package comes out the same.
#
#     scripts/make-deb.sh BUILD_TREE
set -euo pipefail
build=$1
. "$(dirname "${BASH_SOURCE[0]}")/commit-date.sh"
rm -f "$build"/*.deb "$build/package-path"
cmake --build "$build" --target package > /dev/null
debs=("$build"/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package: CPack made no single .deb in $build" >&2
  exit 1
fi
echo "${debs[0]}" > "$build/package-path"
