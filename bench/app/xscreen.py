"""A private X server for the timing scripts, and single pixels or small
areas of its screen read through Xlib (a read costs well under a
millisecond)."""
import ctypes
import os
import subprocess
import sys
import time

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
# XImage: four ints, then the data pointer, then six ints up to the bytes of
# a row.
DATA_OFFSET = 16
BYTES_PER_LINE_OFFSET = 44


def root_window(connection):
    return x11.XDefaultRootWindow(connection)


def pixel_rgb(connection, root, pixel):
    """Red, green and blue of the screen at pixel (x, y); None when unread."""
    image = x11.XGetImage(connection, root, pixel[0], pixel[1], 1, 1, 0xFFFFFFFF, Z_PIXMAP)
    if not image:
        return None
    data = ctypes.cast(image + DATA_OFFSET, ctypes.POINTER(ctypes.c_void_p))[0]
    bgr = ctypes.cast(data, ctypes.POINTER(ctypes.c_ubyte))
    rgb = (bgr[2], bgr[1], bgr[0])
    libc.free(ctypes.c_void_p(data))
    libc.free(ctypes.c_void_p(image))
    return rgb


def area_bytes(connection, root, left, top, width, height):
    """The screen's bytes in the rectangle as the server gives them; None when
    unread. Two reads of an unchanged screen give equal bytes."""
    image = x11.XGetImage(connection, root, left, top, width, height, 0xFFFFFFFF, Z_PIXMAP)
    if not image:
        return None
    data = ctypes.cast(image + DATA_OFFSET, ctypes.POINTER(ctypes.c_void_p))[0]
    row = ctypes.cast(image + BYTES_PER_LINE_OFFSET, ctypes.POINTER(ctypes.c_int))[0]
    pixels = ctypes.string_at(data, row * height)
    libc.free(ctypes.c_void_p(data))
    libc.free(ctypes.c_void_p(image))
    return pixels


def start_server():
    """A 1920x1080 Xvfb of the process's own, made DISPLAY; (server, connection)."""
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
