#!/usr/bin/env bash
# Makes the release package (scripts/package.sh, with the test updater key: this package is only
# tried), checks that packaging the same commit again gives the same file, and tests it as
# installed: unpacked into a throw-away root, its program started from there under a virtual
# display with a session bus of its own (CTest label package). Expects scripts/build.sh to have
# run. The JUnit report goes to $CORVANE_TEST_RESULTS (default build/test-results).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
results="${CORVANE_TEST_RESULTS:-$root/build/test-results}"
mkdir -p "$results"
results=$(cd "$results" && pwd)
build="$root/build/release"

"$root/scripts/package.sh" --test-key || exit 1
deb=$(cat "$build/package-path")

# Two builds of one commit make the same package. A second full build would double this
# script's time; the same tree is packaged again instead, after what goes into the package was
# made anew: the program linked again from its objects, the generated files touched. That
# covers what differs between two builds of one source besides the compiler's output (dates,
# the order and owners of the files, the changelog, the copyright file, the link); the compiler
# gives the same objects for the same source and flags, the build folder mapped out of them.
first=$(mktemp)
trap 'rm -f "$first"' EXIT
cp "$deb" "$first"
rm -f "$build/corvane"
touch "$build/copyright" "$build/generated/changelog.gz"
if ! cmake --build "$build" > /dev/null || ! "$root/scripts/make-deb.sh" "$build"; then
  echo "test-package: packaging the same tree again failed" >&2
  exit 1
fi
if ! cmp -s "$first" "$(cat "$build/package-path")"; then
  echo "test-package: packaging the same commit again gave another file:" >&2
  diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$(cat "$build/package-path")") >&2
  exit 1
fi
echo "test-package: packaged again, the same file"

CORVANE_TEST_PACKAGE="$deb" WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  ctest --test-dir "$root/build/desktop" -L '^package$' --output-on-failure --output-junit "$results/desktop-package.xml"
