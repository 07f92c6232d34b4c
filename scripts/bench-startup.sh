#!/usr/bin/env bash
# Start-up and idle figures of the built program against a bare GTK/WebKit host, under a virtual
# display with the window tests' environment. Reports figures; no test runs it. Options go to
# desktop/tools/startup_bench/startup_bench.py (--pairs N, --verbose, --program PATH, ...).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool="$root/desktop/tools/startup_bench"
out="$root/build/bench"
mkdir -p "$out"
if [ ! -x "$out/bare_host" ] || [ "$tool/bare_host.c" -nt "$out/bare_host" ]; then
  cc -O2 -Wall -Wextra "$tool/bare_host.c" -o "$out/bare_host" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi
WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  python3 "$tool/startup_bench.py" --bare "$out/bare_host" "$@"
