#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program:  scripts/start.sh [--reset]
# A build with no hosted backend configured talks to the local backend stand-in, so this
# starts one beside the program (unless one already answers) and prints an invitation code
# to sign up with: a complete local trial with no hosted backend. The trial keeps its data
# under the user's data folder from one start to the next; --reset discards it first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/node-toolchain.sh"
reset=()
for arg in "$@"; do
  case "$arg" in
    --reset) reset=(--reset) ;;
    *) echo "usage: scripts/start.sh [--reset]" >&2; exit 2 ;;
  esac
done
"$root/scripts/install.sh"
"$root/scripts/build.sh"

hosted_backend() {
  [ -n "${VITE_BACKEND_URL:-}" ] || grep -qs "^VITE_BACKEND_URL=." "$root"/web/.env "$root"/web/.env.local "$root"/web/.env.production "$root"/web/.env.production.local
}
standin_answers() { (exec 3<>/dev/tcp/127.0.0.1/54421) 2>/dev/null; }

if ! hosted_backend && standin_answers && ((${#reset[@]})); then
  echo "start: a backend stand-in already runs on 127.0.0.1:54421; stop it first to start the trial afresh." >&2
  exit 1
fi
if ! hosted_backend && ! standin_answers; then
  code=$(od -An -N5 -tx1 /dev/urandom | tr -d ' \n' | tr 'a-f' 'A-F')
  # One node process (not npm and tsx above it), so that the exit trap ends it for sure.
  (cd "$root/web" && exec node --import tsx standin/main.ts --trial "${reset[@]}" --first-invite "$code") &
  standin=$!
  trap 'kill "$standin" 2>/dev/null || true' EXIT
  trap 'exit 130' INT TERM
  for _ in $(seq 50); do
    standin_answers && break
    # It refused to start (it said why): there is nothing for the program to talk to.
    kill -0 "$standin" 2>/dev/null || exit 1
    sleep 0.2
  done
  echo "Local trial: no hosted backend is configured, so the backend stand-in runs on 127.0.0.1:54421."
  echo "The trial's own worker, local-trial, runs the jobs you submit with simulated results."
fi
"$root/build/desktop/corvane"
