#!/usr/bin/env python3
"""Time from starting lumora to its window drawn and to the reference picture
painted in the viewer, on a private X server, warm: one unmeasured start
fills the page cache and the settings, then RUNS measured starts share them.
The screen is read through Xlib every 2 ms (a sample costs well under 1 ms).

usage: startup_time.py PATH/TO/lumora [RUNS] [-- PROGRAM ARGUMENTS]

The arguments must leave the reference still in the viewer (a look file
does): a clip named on the command line takes the viewer without it, and
open_memory.py times a clip's picture.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import xscreen

# A pixel of the file browser's panel, black until the window is drawn, and
# the white end of the reference picture's grey ramp at the default size.
WINDOW_PIXEL = (100, 300)
PICTURE_PIXEL = (1569, 250)
LIMIT_SECONDS = 60

def red(connection, root, pixel):
    rgb = xscreen.pixel_rgb(connection, root, pixel)
    return rgb[0] if rgb is not None else -1


def one_start(connection, program, arguments, home):
    root = xscreen.root_window(connection)
    start = time.monotonic()
    process = subprocess.Popen([program] + arguments, env=dict(os.environ, HOME=home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = None
    try:
        while time.monotonic() - start < LIMIT_SECONDS:
            if window is None and red(connection, root, WINDOW_PIXEL) > 0:
                window = time.monotonic() - start
            if red(connection, root, PICTURE_PIXEL) > 200:
                return window, time.monotonic() - start
            if process.poll() is not None:
                sys.exit("lumora ended before its picture, status %d" % process.returncode)
            time.sleep(0.002)
        sys.exit("no picture within %d s" % LIMIT_SECONDS)
    finally:
        process.terminate()
        process.wait()


def main():
    arguments = sys.argv[1:]
    extra = []
    if "--" in arguments:
        extra = arguments[arguments.index("--") + 1:]
        arguments = arguments[:arguments.index("--")]
    if not arguments:
        sys.exit(__doc__)
    program = os.path.abspath(arguments[0])
    runs = int(arguments[1]) if len(arguments) > 1 else 3
    server, connection = xscreen.start_server()
    home = tempfile.mkdtemp()
    try:
        one_start(connection, program, extra, home)
        for run in range(1, runs + 1):
            window, picture = one_start(connection, program, extra, home)
            print("run %d: window %.3f s, picture %.3f s" % (run, window if window is not None else picture, picture))
    finally:
        shutil.rmtree(home, ignore_errors=True)
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
