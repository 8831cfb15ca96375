#!/usr/bin/env python3
"""A clip played the moment it opens, timed from outside the program, as a
user sees it: lumora starts with the clip named on its command line, on a
private X server at 1920x1080, with a HOME of its own that one unmeasured
start has filled (as a user's is: the first start's hint is over); the
moment the viewer shows the clip's first picture, XTest presses the play key
(space), and the viewer's pixels, read back from the screen with XGetImage,
are timed to the first new picture.

usage: play_probe.py PATH/TO/lumora CLIP [RUNS] [--json]

first_ms: from the press to the first changed picture; open_ms: from the
program's start to the clip's first picture, which what the program does
ahead for the press must not hold up. The screen is read
every millisecond or so (a read of the strip costs a fraction of that). The
clip's frames must differ in the strip across the top of the picture (film
grain does, in every frame). Each run is a new start of the program.
"""
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

import drag_probe
import xscreen

# At the program's default size on a 1920x1080 screen with no window
# manager: a strip across the top of a 16:9 picture, clear of the notices in
# its middle, and a point in the viewer for the pointer, so that the key
# goes to the window.
STRIP = drag_probe.STRIP
IN_VIEWER = (1000, 400)
OPEN_LIMIT_SECONDS = 60
CHANGE_LIMIT_SECONDS = 2.0
POLL_SECONDS = 0.001


def strip(screen):
    return xscreen.area_bytes(screen.connection, screen.root, *STRIP)


def shows_a_picture(pixels):
    """The viewer's empty background and the screen before the window are
    one colour: the clip's picture is not."""
    return pixels is not None and len({pixels[at:at + 3] for at in range(0, len(pixels), 4)}) > 1


def first_picture(screen, process):
    deadline = time.monotonic() + OPEN_LIMIT_SECONDS
    while time.monotonic() < deadline:
        pixels = strip(screen)
        if shows_a_picture(pixels):
            return pixels
        if process.poll() is not None:
            sys.exit("lumora ended before the clip's picture showed, status %d" % process.returncode)
        time.sleep(POLL_SECONDS)
    sys.exit("the clip's picture did not show within %d s" % OPEN_LIMIT_SECONDS)


def one_run(screen, program, clip, home):
    screen.move(IN_VIEWER)
    screen.flush()
    started = time.monotonic()
    process = drag_probe.start(program, clip, home)
    try:
        before = first_picture(screen, process)
        opened = 1000.0 * (time.monotonic() - started)
        screen.key("space")
        start = time.monotonic()
        screen.flush()
        while time.monotonic() - start < CHANGE_LIMIT_SECONDS:
            if strip(screen) != before:
                return 1000.0 * (time.monotonic() - start), opened
            time.sleep(POLL_SECONDS)
        raise RuntimeError("the picture did not change within %.0f s of the play key: do the clip's frames differ "
                           "across the top of the picture?" % CHANGE_LIMIT_SECONDS)
    finally:
        drag_probe.end(process)


def main():
    arguments = [a for a in sys.argv[1:] if a != "--json"]
    if len(arguments) < 2:
        sys.exit(__doc__)
    program, clip = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    runs = int(arguments[2]) if len(arguments) > 2 else 1
    server, connection = xscreen.start_server()
    screen = drag_probe.Screen(connection)
    home = tempfile.mkdtemp(prefix="lumora-play-probe-")
    firsts, opens = [], []
    try:
        drag_probe.warm_up(screen, program, clip, home)
        for run in range(1, runs + 1):
            first, opened = one_run(screen, program, clip, home)
            firsts.append(first)
            opens.append(opened)
            if "--json" not in sys.argv:
                print("run %d: first picture %.1f ms after the start, first new picture %.1f ms after the press"
                      % (run, opened, first))
    except RuntimeError as failure:
        sys.exit(str(failure))
    finally:
        shutil.rmtree(home, ignore_errors=True)
        server.terminate()
        server.wait()
    if "--json" in sys.argv:
        print(json.dumps({"first_ms": statistics.median(firsts), "first_ms_max": max(firsts),
                          "open_ms": statistics.median(opens), "runs": len(firsts)}))


if __name__ == "__main__":
    main()
