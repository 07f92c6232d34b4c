#!/usr/bin/env bash
# Drives the real program (build/desktop/corvane, built to allow automation) in its window over
# WebKitGTK's WebDriver, on the local trial, under a virtual display with a session bus of its
# own. Pictures of the window go to $CORVANE_TEST_RESULTS/e2e-screenshots, the JUnit report beside
# the others.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
results="${CORVANE_TEST_RESULTS:-$root/build/test-results}"
mkdir -p "$results"
results=$(cd "$results" && pwd)
if [ ! -x "$root/build/desktop/corvane" ]; then
  echo "test-e2e: no program in build/desktop; run scripts/build-desktop.sh first" >&2
  exit 1
fi
cd "$root/web"
CORVANE_TEST_RESULTS="$results" xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  npx vitest run --config tests/e2e/vitest.config.ts \
  --reporter=default --reporter=junit --outputFile.junit="$results/e2e-program.xml"
