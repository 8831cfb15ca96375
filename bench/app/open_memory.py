#!/usr/bin/env python3
"""Peak resident memory (VmHWM) of lumora showing a 4096x2160 10-bit DPX
passed on its command line, beside ImageMagick's `display` showing the same
file, on a private X server. Each program is read once its picture is on the
screen and its peak has not grown for a second; every lumora run starts with
a fresh HOME. The frame, made with ImageMagick, is a uniform green that
neither program shows before it (the reference still has no such green).

usage: open_memory.py PATH/TO/lumora [RUNS]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import xscreen

# A pixel of lumora's viewer at the default size and one of display's
# window (the picture at 1:1 from the screen's corner).
LUMORA_PIXEL = (1569, 250)
DISPLAY_PIXEL = (1900, 500)
SETTLE_SECONDS = 1.0
LIMIT_SECONDS = 60


def green_shown(connection, root, pixel):
    rgb = xscreen.pixel_rgb(connection, root, pixel)
    return rgb is not None and rgb[1] > 120 and rgb[0] < 60 and rgb[2] < 60


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def clear_screen(connection, root):
    # The previous program's last picture must not count as this one's.
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and (green_shown(connection, root, LUMORA_PIXEL) or
                                           green_shown(connection, root, DISPLAY_PIXEL)):
        time.sleep(0.01)


def one_peak(connection, command, env, pixel):
    """Peak resident KiB of command once its picture is shown and settled."""
    root = xscreen.root_window(connection)
    clear_screen(connection, root)
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not green_shown(connection, root, pixel):
            if process.poll() is not None:
                sys.exit("%s ended before its picture, status %d" % (command[0], process.returncode))
            if time.monotonic() - start > LIMIT_SECONDS:
                sys.exit("%s showed no picture within %d s" % (command[0], LIMIT_SECONDS))
            time.sleep(0.01)
        shown = time.monotonic() - start
        peak = peak_kib(process.pid)
        steady = time.monotonic()
        while time.monotonic() - steady < SETTLE_SECONDS:
            time.sleep(0.02)
            now = peak_kib(process.pid)
            if now != peak:
                peak = now
                steady = time.monotonic()
        return peak, shown
    finally:
        process.terminate()
        process.wait()


def make_frame(folder):
    path = os.path.join(folder, "green4k.dpx")
    subprocess.run(["convert", "-size", "4096x2160", "xc:rgb(0,220,0)", "-type", "TrueColor", "-depth", "10", path],
                   check=True)
    return path


def main():
    arguments = sys.argv[1:]
    if not arguments:
        sys.exit(__doc__)
    program = os.path.abspath(arguments[0])
    runs = int(arguments[1]) if len(arguments) > 1 else 3
    scratch = tempfile.mkdtemp()
    server, connection = xscreen.start_server()
    try:
        path = make_frame(scratch)
        for run in range(1, runs + 1):
            home = tempfile.mkdtemp(dir=scratch)
            ours, ours_shown = one_peak(connection, [program, path], dict(os.environ, HOME=home), LUMORA_PIXEL)
            theirs, theirs_shown = one_peak(connection, ["display", "-geometry", "+0+0", path], dict(os.environ),
                                            DISPLAY_PIXEL)
            print("run %d: lumora %.1f MB (picture %.2f s), display %.1f MB (picture %.2f s), ratio %.2f" %
                  (run, ours / 1024.0, ours_shown, theirs / 1024.0, theirs_shown, ours / theirs))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
