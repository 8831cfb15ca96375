#!/usr/bin/env python3
"""Rewrites a big-endian DPX file in little-endian byte order.

Usage: dpx_little_endian.py SOURCE TARGET

Swaps the header numbers the readers use and the 16- or 32-bit words of
element 0's pixel data; 8-bit data is left as it is.
"""
import struct
import sys


def swap(data, offset, size):
    data[offset:offset + size] = data[offset:offset + size][::-1]


def main(source, target):
    data = bytearray(open(source, 'rb').read())
    if data[:4] != b'SDPX':
        sys.exit('not a big-endian DPX file')
    bits = data[780 + 23]
    data_offset = struct.unpack('>I', data[780 + 28:780 + 32])[0]
    for offset in (0, 4, 16, 20, 24, 28, 32, 660, 772, 776, 1920, 1924, 1940):
        swap(data, offset, 4)
    for offset in (768, 770):
        swap(data, offset, 2)
    for element in range(8):
        base = 780 + 72 * element
        for field in (0, 4, 8, 12, 16, 28, 32, 36):
            swap(data, base + field, 4)
        for field in (24, 26):
            swap(data, base + field, 2)
    word = {10: 4, 12: 4, 16: 2}.get(bits, 0)
    if word:
        end = data_offset + (len(data) - data_offset) // word * word
        for offset in range(data_offset, end, word):
            swap(data, offset, word)
    open(target, 'wb').write(bytes(data))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
