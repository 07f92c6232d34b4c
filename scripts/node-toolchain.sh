# Sourced by every script: puts the project's own Node.js (build/toolchain/node, which
# scripts/install-node.sh fetches) first on PATH, so that no script runs whatever node and npm
# the machine happens to have. Bash builtins only (scripts/check-node.sh runs on nothing else).
corvane_node_bin="$(cd "${BASH_SOURCE[0]%/*}/.." && pwd)/build/toolchain/node/bin"
[[ $PATH == "$corvane_node_bin:"* ]] || export PATH="$corvane_node_bin:$PATH"
