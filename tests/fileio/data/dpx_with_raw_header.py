#!/usr/bin/env python3
"""Writes a small 10-bit RGB DPX file whose user data holds a raw camera
header in a "MULTICHUNK USER DATA V1" area, behind another chunk, and the
4096 header bytes alone into a second file.

Usage: dpx_with_raw_header.py DPX HEADER big|little

Chunk heads are big-endian in either byte order; their size words count the
40-byte head.
"""
import os
import struct
import sys


def main(dpx_path, header_path, order):
    e = '>' if order == 'big' else '<'
    header = os.urandom(4096)
    user = b'MULTICHUNK USER DATA V1'.ljust(32, b'\0')
    for name, payload in ((b'KOVARAWRENDERER', b'look=on;'), (b'KOVA.RAWMETADATAV3', header)):
        size = len(payload) + 40
        user += struct.pack('>II', size, size) + name.ljust(32, b'\0') + payload
    offset = (2048 + len(user) + 511) // 512 * 512
    pixels = struct.pack(e + '4I', *[(512 << 22) | (256 << 12) | (128 << 2)] * 4)
    head = bytearray(2048)
    head[0:4] = b'SDPX' if order == 'big' else b'XPDS'
    struct.pack_into(e + 'I', head, 4, offset)
    head[8:12] = b'V2.0'
    struct.pack_into(e + 'I', head, 16, offset + len(pixels))
    struct.pack_into(e + 'I', head, 32, len(user))
    struct.pack_into(e + 'HHII', head, 768, 0, 1, 2, 2)
    head[780 + 20] = 50
    head[780 + 23] = 10
    struct.pack_into(e + 'HHI', head, 780 + 24, 1, 0, offset)
    data = bytes(head) + user
    data += b'\0' * (offset - len(data)) + pixels
    open(dpx_path, 'wb').write(data)
    open(header_path, 'wb').write(header)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2], sys.argv[3])
