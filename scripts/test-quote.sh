#!/usr/bin/env bash
# Runs the engine's native tests and the Node parity test (native tool against the
# WebAssembly module); expects scripts/build-quote.sh to have run. JUnit reports go to
# $CORVANE_TEST_RESULTS (default build/test-results).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
results="${CORVANE_TEST_RESULTS:-$root/build/test-results}"
mkdir -p "$results"
results=$(cd "$results" && pwd)

status=0
# The committed case and white-space tables must match the Unicode data this machine ships.
python3 "$root/quote/tools/gen_unicode_tables.py" --check "$root/quote/src/preview/unicode_tables.cpp" || status=1
ctest --test-dir "$root/build/quote" --output-on-failure \
  --output-junit "$results/quote-native.xml" || status=1
node --test \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$results/quote-parity.xml" \
  "$root/quote/tests/parity.test.mjs" || status=1
exit $status
