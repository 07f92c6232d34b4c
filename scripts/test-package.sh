#!/usr/bin/env bash
# Makes the release package (scripts/package.sh) and tests it as installed: unpacked into a
# throw-away root, its program started from there under a virtual display with a session bus of
# its own (CTest label package). Expects scripts/build.sh to have run. The JUnit report goes to
# $CORVANE_TEST_RESULTS (default build/test-results).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
results="${CORVANE_TEST_RESULTS:-$root/build/test-results}"
mkdir -p "$results"
results=$(cd "$results" && pwd)

"$root/scripts/package.sh" || exit 1
# package.sh leaves exactly one.
debs=("$root"/build/release/*.deb)
CORVANE_TEST_PACKAGE="${debs[0]}" WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  ctest --test-dir "$root/build/desktop" -L '^package$' --output-on-failure --output-junit "$results/desktop-package.xml"
