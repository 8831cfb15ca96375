#!/usr/bin/env python3
"""A slope wheel drag timed from outside the program, as a user sees it: the
pointer's events made with XTest, the viewer's pixels read back from the
screen with XGetImage. lumora starts as a user starts it, a still named on
its command line, on a private X server at 1920x1080, with a HOME of its
own that one unmeasured start has filled (as a user's is: the first start's
hint is over); once its notices have faded, the look editor opens with its
key, then the drag presses the slope wheel and moves the pointer, one move
at a time.

usage: drag_probe.py PATH/TO/lumora STILL [RUNS] [MOVES] [--json]

first_ms: from the press (its first move right behind it) to the first
changed picture. move_ms: from each later move to its changed picture, the
next move sent once that picture is seen. The screen is read every
millisecond or so (a read of the strip costs a fraction of that). The still
must change under a slope edit (ffmpeg's testsrc2 does). Each run is a new
start of the program.
"""
import ctypes
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import xscreen

# At the program's default size on a 1920x1080 screen with no window
# manager: a strip across the picture's upper bars (clear of the notices in
# its middle and of the look editor below), the viewer above the look
# editor, and the slope wheel's centre.
STRIP = (560, 200, 740, 16)
VIEWER = (530, 160, 1100, 480)
WHEEL = (798, 746)
# Each move goes from the wheel's centre, where the wheel puts the pointer
# back after every move; the four of a turn take the value round a square.
STEP = 6
TURN = ((STEP, 0), (0, STEP), (-STEP, 0), (0, -STEP))
# Longer than a notice stays before it fades.
SETTLE_SECONDS = 4.0
START_LIMIT_SECONDS = 60
CHANGE_LIMIT_SECONDS = 2.0
POLL_SECONDS = 0.001

xtest = ctypes.CDLL("libXtst.so.6")
x11 = xscreen.x11
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class Screen:
    def __init__(self, connection):
        self.connection = connection
        self.root = xscreen.root_window(connection)

    def strip(self):
        return xscreen.area_bytes(self.connection, self.root, *STRIP)

    def move(self, point):
        xtest.XTestFakeMotionEvent(self.connection, -1, point[0], point[1], 0)

    def button(self, down):
        xtest.XTestFakeButtonEvent(self.connection, 1, 1 if down else 0, 0)

    def key(self, name):
        code = x11.XKeysymToKeycode(self.connection, x11.XStringToKeysym(name.encode()))
        for down in (1, 0):
            xtest.XTestFakeKeyEvent(self.connection, code, down, 0)

    def flush(self):
        x11.XFlush(self.connection)

    def settled(self, process, what):
        """Waits until the viewer shows a picture that has not changed for a
        while: the program's start, its notices (the first start's hint
        stays 12 s) and their fade are over, and the program draws nothing."""
        deadline = time.monotonic() + START_LIMIT_SECONDS
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            if process.poll() is not None:
                sys.exit("lumora ended before %s, status %d" % (what, process.returncode))
            now = xscreen.area_bytes(self.connection, self.root, *VIEWER)
            if now != last:
                last, since = now, time.monotonic()
            elif any(now) and time.monotonic() - since >= SETTLE_SECONDS:
                return
            time.sleep(0.05)
        sys.exit("no settled picture (%s) within %d s" % (what, START_LIMIT_SECONDS))

    def change_after(self, events, before):
        """Sends the events, then the milliseconds until the strip differs from before."""
        events()
        start = time.monotonic()
        self.flush()
        while time.monotonic() - start < CHANGE_LIMIT_SECONDS:
            if self.strip() != before:
                return 1000.0 * (time.monotonic() - start)
            time.sleep(POLL_SECONDS)
        raise RuntimeError("the picture did not change within %.0f s of a wheel move at %s: is the slope wheel "
                           "still there at the default size?" % (CHANGE_LIMIT_SECONDS, WHEEL))


def start(program, still, home):
    return subprocess.Popen([program, still], env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def end(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def warm_up(screen, program, still, home):
    process = start(program, still, home)
    try:
        screen.settled(process, "its picture")
    finally:
        end(process)


def one_run(screen, program, still, home, moves):
    process = start(program, still, home)
    try:
        screen.settled(process, "its picture")
        screen.move((WHEEL[0], WHEEL[1] - 200))
        screen.key("c")
        screen.flush()
        screen.settled(process, "the look editor")
        screen.move(WHEEL)
        screen.flush()
        time.sleep(0.5)
        before = screen.strip()
        offset = TURN[0]
        target = (WHEEL[0] + offset[0], WHEEL[1] + offset[1])
        first = screen.change_after(lambda: (screen.button(True), screen.move(target)), before)
        times = []
        for step in range(1, moves + 1):
            before = screen.strip()
            offset = TURN[step % len(TURN)]
            target = (WHEEL[0] + offset[0], WHEEL[1] + offset[1])
            times.append(screen.change_after(lambda: screen.move(target), before))
        screen.button(False)
        screen.flush()
        return first, times
    finally:
        end(process)


def main():
    arguments = [a for a in sys.argv[1:] if a != "--json"]
    if len(arguments) < 2:
        sys.exit(__doc__)
    program, still = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    runs = int(arguments[2]) if len(arguments) > 2 else 1
    moves = int(arguments[3]) if len(arguments) > 3 else 48
    server, connection = xscreen.start_server()
    screen = Screen(connection)
    home = tempfile.mkdtemp(prefix="lumora-drag-probe-")
    firsts, all_moves = [], []
    try:
        warm_up(screen, program, still, home)
        for run in range(1, runs + 1):
            first, times = one_run(screen, program, still, home, moves)
            firsts.append(first)
            all_moves += times
            if "--json" not in sys.argv:
                print("run %d: first change %.1f ms; moves %.1f ms median, %.1f min, %.1f max"
                      % (run, first, statistics.median(times), min(times), max(times)))
    except RuntimeError as failure:
        sys.exit(str(failure))
    finally:
        shutil.rmtree(home, ignore_errors=True)
        server.terminate()
        server.wait()
    if "--json" in sys.argv:
        print(json.dumps({"first_ms": statistics.median(firsts), "move_ms": statistics.median(all_moves),
                          "move_ms_max": max(all_moves), "moves": len(all_moves)}))


if __name__ == "__main__":
    main()
