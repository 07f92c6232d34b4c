#!/usr/bin/env python3
"""Start-up and idle figures of the program against a bare host (bare_host.c).

Runs the two interleaved, each with fresh XDG folders, and watches them from outside: their
windows through X, their processes (the host and every process below it: the web process, the
network process) through /proc. Run it on an X display of its own; scripts/bench-startup.sh
builds the bare host and starts this under Xvfb with the window tests' environment.

A run's figures, in seconds from the start of the process:
  window mapped      its top-level window became viewable
  first real screen  the window reached the look it keeps: from then on, every sampled pixel
                     that is not animated at the end of the run (the last second) stays as it is
                     at the end
  CPU to that screen user and system time of all its processes up to that moment
  idle PSS           the proportional set size of all its processes at the end of observation
  idle CPU           CPU time of all its processes over the idle window, as a share of one core
"""

import argparse
import ctypes
import ctypes.util
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[2]
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


# ---- X: the windows of a process and the pixels of a few rows of one --------------------------

class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)
XA_CARDINAL = 6
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Display:
    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                         ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("startup_bench: no X display (run it through scripts/bench-startup.sh)")
        # A window that goes away between two calls is not an error worth dying for.
        self._ignore = ERROR_HANDLER(lambda display, event: 0)
        x.XSetErrorHandler(self._ignore)
        self.root = x.XDefaultRootWindow(self.display)
        self.pid_atom = x.XInternAtom(self.display, b"_NET_WM_PID", 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def _pid_of(self, window):
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.x.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, XA_CARDINAL,
                                           ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(items),
                                           ctypes.byref(after), ctypes.byref(data))
        pid = None
        if status == 0 and data.value and items.value == 1:
            pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0]
        if data.value:
            self.x.XFree(data)
        return pid

    def viewable_window_of(self, pid):
        """The first viewable top-level window of process `pid` as (id, width, height), or None."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return None
        found = None
        for i in range(count.value):
            attributes = XWindowAttributes()
            if not self.x.XGetWindowAttributes(self.display, children[i], ctypes.byref(attributes)):
                continue
            if attributes.map_state == IS_VIEWABLE and self._pid_of(children[i]) == pid:
                found = (children[i], attributes.width, attributes.height)
                break
        if children:
            self.x.XFree(children)
        return found

    def rows(self, window, width, ys):
        """The pixels of the rows `ys` of a window, each row as bytes (4 per pixel), or None."""
        rows = []
        for y in ys:
            image = self.x.XGetImage(self.display, window, 0, y, width, 1, ALL_PLANES, Z_PIXMAP)
            if not image:
                return None
            data = image.contents
            rows.append(ctypes.string_at(data.data, data.bytes_per_line))
            self.x.XFree(data.data)
            self.x.XFree(image)
        return tuple(rows)


# ---- /proc: the processes of a run, their CPU time and memory ----------------------------------

def descendants(pid):
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        try:
            tasks = os.listdir(f"/proc/{current}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                children = Path(f"/proc/{current}/task/{task}/children").read_text().split()
            except OSError:
                continue
            for child in map(int, children):
                found.append(child)
                todo.append(child)
    return found


def cpu_seconds(pid):
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def pss_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


class ProcessTree:
    """The CPU time of a process and all below it, counting processes that have ended too."""

    def __init__(self, pid):
        self.pid = pid
        self.seen = {}

    def pids(self):
        return [self.pid] + descendants(self.pid)

    def cpu(self):
        for pid in self.pids():
            seconds = cpu_seconds(pid)
            if seconds is not None:
                self.seen[pid] = seconds
        return sum(self.seen.values())


# ---- one run -----------------------------------------------------------------------------------

def first_screen(samples, tail_seconds, margin=16):
    """The time of the first sample after which the window keeps its final look, or None.

    What changes within the last `tail_seconds` is an animation: in each row, the span from the
    first to the last pixel that changed there (widened by `margin` pixels, for a slow animation
    whose edge pixels happened not to change in that time) is left out."""
    frames = [(t, frame) for t, _, frame in samples if frame is not None]
    if not frames:
        return None
    end_t, final = frames[-1]
    as_words = lambda row: memoryview(row).cast("I")
    final_words = [as_words(row) for row in final]
    changed = lambda row, r: [i for i, (a, b) in enumerate(zip(as_words(row), final_words[r])) if (a ^ b) & 0xFFFFFF]
    animated = [None] * len(final)
    for t, frame in frames:
        if t < end_t - tail_seconds or len(frame) != len(final):
            continue
        for r, row in enumerate(frame):
            if row != final[r] and (xs := changed(row, r)):
                lo, hi = animated[r] or (xs[0], xs[-1])
                animated[r] = (min(lo, xs[0]), max(hi, xs[-1]))
    spans = [(span[0] - margin, span[1] + margin) if span else (1, 0) for span in animated]
    sampled = sum(len(w) for w in final_words)
    allowed = max(4, sampled // 2000)  # a few stray pixels (0.05 %) are not a different screen
    first = end_t
    for t, frame in reversed(frames):
        if len(frame) != len(final) or any(len(row) != len(final[r]) for r, row in enumerate(frame)):
            break
        wrong = sum(1 for r, row in enumerate(frame) if row != final[r]
                    for i in changed(row, r) if not spans[r][0] <= i <= spans[r][1])
        if wrong > allowed:
            break
        first = t
    return first


def run_once(display, command, options):
    with tempfile.TemporaryDirectory(prefix="corvane-bench-") as home:
        env = dict(os.environ)
        for name in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"):
            env[name] = os.path.join(home, name.lower())
            os.makedirs(env[name])
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tree = ProcessTree(process.pid)
        samples, window, mapped = [], None, None
        try:
            tick = start
            while (now := time.monotonic()) - start < options.observe:
                cpu = tree.cpu()
                if window is None:
                    window = display.viewable_window_of(process.pid)
                    if window is not None:
                        mapped = now - start
                        ys = [int((i + 0.5) * window[2] / options.rows) for i in range(options.rows)]
                frame = display.rows(window[0], window[1], ys) if window else None
                samples.append((now - start, cpu, frame))
                tick += options.interval
                time.sleep(max(0.0, tick - time.monotonic()))
            pids = tree.pids()
            pss = sum(pss_kib(pid) for pid in pids) / 1024
            idle_from, idle_start = tree.cpu(), time.monotonic()
            time.sleep(options.idle)
            idle = (tree.cpu() - idle_from) / (time.monotonic() - idle_start)
            processes = len(pids)
        finally:
            stop(process, tree)
    screen = first_screen(samples, options.tail)
    cpu_at_screen = next((cpu for t, cpu, _ in samples if screen is not None and t >= screen), None)
    return {"mapped": mapped, "screen": screen, "cpu": cpu_at_screen, "pss": pss, "idle": idle,
            "processes": processes}


def stop(process, tree):
    """Ends the run's own processes: the host first, then whatever of its tree is left."""
    below = descendants(process.pid)
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    for pid in below:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


# ---- the table ---------------------------------------------------------------------------------

def median(runs, key):
    values = [run[key] for run in runs if run[key] is not None]
    return statistics.median(values) if values else None


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "—"


def show(value, unit, scale=1.0, digits=0):
    return "—" if value is None else f"{value * scale:.{digits}f} {unit}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=str(ROOT / "build/desktop/corvane"), help="the program to measure")
    parser.add_argument("--bare", required=True, help="the bare host, built from bare_host.c")
    parser.add_argument("--page", default=(HERE / "bare_page.html").as_uri(), help="the bare host's page")
    parser.add_argument("--pairs", type=int, default=11, help="runs of each, interleaved (default 11)")
    parser.add_argument("--observe", type=float, default=10.0, help="seconds watched from the start (default 10)")
    parser.add_argument("--idle", type=float, default=5.0, help="seconds of idle CPU after that (default 5)")
    parser.add_argument("--tail", type=float, default=2.0,
                        help="what still changes in this last part of observation is an animation (default 2)")
    parser.add_argument("--interval", type=float, default=0.01, help="sampling interval in seconds (default 0.01)")
    parser.add_argument("--rows", type=int, default=24, help="window rows sampled (default 24)")
    parser.add_argument("--verbose", action="store_true", help="print every run")
    options = parser.parse_args()

    display = Display()
    hosts = {"program": [options.program], "bare host": [options.bare, options.page]}
    runs = {name: [] for name in hosts}
    for pair in range(options.pairs):
        # Alternating which goes first cancels a drift of the machine over the pairs.
        order = list(hosts) if pair % 2 == 0 else list(reversed(hosts))
        for name in order:
            run = run_once(display, hosts[name], options)
            runs[name].append(run)
            if options.verbose:
                print(f"pair {pair + 1:2} {name:9}  mapped {show(run['mapped'], 'ms', 1000)}  "
                      f"screen {show(run['screen'], 'ms', 1000)}  cpu {show(run['cpu'], 's', 1, 2)}  "
                      f"pss {show(run['pss'], 'MB')}  idle {show(run['idle'], '%', 100, 1)}  "
                      f"({run['processes']} processes)", flush=True)

    display.close()
    program, bare = runs["program"], runs["bare host"]
    print(f"\nMedians of {options.pairs} interleaved pairs; idle PSS after {options.observe:g} s, "
          f"idle CPU over the {options.idle:g} s after that.\n")
    print("| figure | program | bare host | ratio |")
    print("|---|---|---|---|")
    for label, key, unit, scale, digits in [
        ("window mapped", "mapped", "ms", 1000, 0),
        ("first real screen", "screen", "ms", 1000, 0),
        ("CPU time to that screen, all processes", "cpu", "s", 1, 2),
        ("idle memory (PSS, all processes)", "pss", "MB", 1, 0),
        ("idle CPU (share of one core)", "idle", "%", 100, 1),
    ]:
        p, b = median(program, key), median(bare, key)
        print(f"| {label} | {show(p, unit, scale, digits)} | {show(b, unit, scale, digits)} | "
              f"{ratio(p, b) if key != 'idle' else '—'} |")
    missing = sum(1 for run in program + bare if run["screen"] is None)
    if missing:
        print(f"\n{missing} runs showed no window in time.", file=sys.stderr)


if __name__ == "__main__":
    main()
