#!/usr/bin/env bash
# Runs the native host's tests after a build: unit tests without a display, then the window and
# end-to-end tests under a virtual display with a session bus of their own. JUnit reports go to
# $CORVANE_TEST_RESULTS (default build/test-results).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
build="$root/build/desktop"
results="${CORVANE_TEST_RESULTS:-$root/build/test-results}"
mkdir -p "$results"
results=$(cd "$results" && pwd)

if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "test-desktop: no build in $build; run scripts/build-desktop.sh first" >&2
  exit 1
fi

status=0
env -u DISPLAY -u WAYLAND_DISPLAY \
  ctest --test-dir "$build" -L '^unit$' --output-on-failure --output-junit "$results/desktop-unit.xml" || status=1

WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  ctest --test-dir "$build" -L '^(gtk|e2e)$' --output-on-failure --output-junit "$results/desktop-window.xml" \
  || status=1
exit $status
