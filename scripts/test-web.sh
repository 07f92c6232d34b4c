#!/usr/bin/env bash
# Runs the web tests (jsdom, node, the backend stand-in and the browser tests) with Vitest,
# writing JUnit XML into $CORVANE_TEST_RESULTS. The browser tests use the built web/dist.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
results=${CORVANE_TEST_RESULTS:-$root/build/test-results}
mkdir -p "$results"
results=$(cd "$results" && pwd)
cd "$root/web"
npx vitest run --reporter=default --reporter=junit --outputFile.junit="$results/web-vitest.xml"
