#!/usr/bin/env python3
"""Peak resident memory (VmHWM) of lumora showing a 4096x2160 10-bit DPX
passed on its command line, beside ImageMagick's `display` showing the same
file, on a private X server. Each program is read once its picture is on the
screen and its peak has not grown for a second; every lumora run starts with
a fresh HOME. The frame, made with ImageMagick, is a uniform green that
neither program shows before it (the reference still has no such green).

usage: open_memory.py PATH/TO/lumora [RUNS]
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

# A pixel of lumora's viewer at the default size and one of display's
# window (the picture at 1:1 from the screen's corner).
LUMORA_PIXEL = (1569, 250)
DISPLAY_PIXEL = (1900, 500)
SETTLE_SECONDS = 1.0
LIMIT_SECONDS = 60

x11 = ctypes.CDLL("libX11.so.6")
libc = ctypes.CDLL("libc.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
Z_PIXMAP = 2
# XImage: four ints, then the data pointer.
DATA_OFFSET = 16


def green_shown(display, root, pixel):
    image = x11.XGetImage(display, root, pixel[0], pixel[1], 1, 1, 0xFFFFFFFF, Z_PIXMAP)
    if not image:
        return False
    data = ctypes.cast(image + DATA_OFFSET, ctypes.POINTER(ctypes.c_void_p))[0]
    bgr = ctypes.cast(data, ctypes.POINTER(ctypes.c_ubyte))
    shown = bgr[1] > 120 and bgr[2] < 60 and bgr[0] < 60
    libc.free(ctypes.c_void_p(data))
    libc.free(ctypes.c_void_p(image))
    return shown


def start_server():
    display = ":%d" % (200 + os.getpid() % 500)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.environ["DISPLAY"] = display
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        connection = x11.XOpenDisplay(display.encode())
        if connection:
            return server, connection
        time.sleep(0.01)
    server.kill()
    sys.exit("Xvfb did not start on " + display)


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
    root = x11.XDefaultRootWindow(connection)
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
    server, connection = start_server()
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
