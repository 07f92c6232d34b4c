#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. Each suite writes JUnit XML
# under build/test-results; the closing line adds them all up.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install.sh" || exit 1
"$root/scripts/build.sh" || exit 1

results="$root/build/test-results"
rm -rf "$results"
mkdir -p "$results"
export CORVANE_TEST_RESULTS="$results"

status=0
for half in quote web desktop e2e package; do
  script="$root/scripts/test-$half.sh"
  if [ -x "$script" ]; then
    echo "== test $half"
    "$script" || { echo "test $half: failed"; status=1; }
  fi
done
python3 "$root/scripts/junit_summary.py" "$results" || status=1
exit $status
