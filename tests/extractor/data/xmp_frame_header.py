#!/usr/bin/env python3
"""Writes a 4096-byte raw camera header built with struct: the recorded
colour space, the camera model, a 25 fps timecode and its rate. Every byte
not set is 0xFF (unset); numbers are least significant byte first.

Usage: xmp_frame_header.py PATH COLOURSPACE MODEL HH:MM:SS:FF
"""
import struct
import sys


def bcd(text):
    return int(text.replace(':', ''), 16)


def main():
    path, colour_space, model, timecode = sys.argv[1:5]
    b = bytearray(b'\xff' * 4096)
    b[0:4] = b'KOVA'
    struct.pack_into('<I', b, 188, int(colour_space))
    struct.pack_into('<I', b, 200, 0)
    raw = model.encode()
    b[760:780] = raw + b'\0' * (20 - len(raw))
    struct.pack_into('<I', b, 416, 25000)
    struct.pack_into('<I', b, 420, 25000)
    for i, word in enumerate([bcd(timecode), 7, 25000, 0]):
        struct.pack_into('<I', b, 424 + 4 * i, word)
    with open(path, 'wb') as out:
        out.write(b)


main()
