#!/usr/bin/env bash
# Succeeds when the `node` the scripts run (the project's own, first on PATH once
# scripts/install-node.sh has fetched it) is at least the version the engines field of
# web/package.json asks for; otherwise says so in one line and fails. Bash builtins only, so
# that its test can give it a PATH holding nothing but a fake `node`.
set -uo pipefail
root="${BASH_SOURCE[0]%/*}/.."
. "$root/scripts/node-toolchain.sh"

wanted=
while IFS= read -r line; do
  if [[ $line =~ \"node\":[[:space:]]*\"\>=([0-9]+(\.[0-9]+)*)\" ]]; then wanted=${BASH_REMATCH[1]}; break; fi
done < "$root/web/package.json"
if [ -z "$wanted" ]; then
  echo "install: web/package.json names no Node.js version (engines.node \">=X.Y\")" >&2
  exit 1
fi

# True when dotted version $1 is at least $2 (missing parts count as 0).
at_least() {
  local -a have want
  IFS=. read -ra have <<< "$1"
  IFS=. read -ra want <<< "$2"
  local i
  for i in 0 1 2; do
    ((10#${have[i]:-0} > 10#${want[i]:-0})) && return 0
    ((10#${have[i]:-0} < 10#${want[i]:-0})) && return 1
  done
  return 0
}

found="none"
if command -v node > /dev/null 2>&1; then
  found=$(node --version 2> /dev/null) || found="none"
  if [[ $found =~ ^v([0-9]+\.[0-9]+\.[0-9]+)$ ]] && at_least "${BASH_REMATCH[1]}" "$wanted"; then exit 0; fi
fi
echo "install: Node.js $wanted or newer is needed (found: ${found:-none}); scripts/install.sh brings the project's own." >&2
exit 1
