#!/usr/bin/env python3
"""Lists the user-data chunks of a DPX file, one "name size" line each.

The user data starts at byte 2048 (its length in the header's generic part
at byte 24 as offset to image data minus 2048) with a 32-byte identification
"MULTICHUNK USER DATA V1"; each chunk has two big-endian size words counting
its 40-byte head, then a 32-byte zero-padded name, then the payload. A size of
0 or one running past the user data ends the walk.

Usage: dpx_chunk_walker.py FILE [NAME OUT]  (with NAME, writes that chunk's
payload to OUT)
"""
import struct
import sys


def main(path, wanted=None, out=None):
    data = open(path, 'rb').read()
    big = data[:4] == b'SDPX'
    image_offset, = struct.unpack(('>' if big else '<') + 'I', data[4:8])
    user = data[2048:image_offset]
    if not user.startswith(b'MULTICHUNK USER DATA V1'):
        return
    at = 32
    while at + 40 <= len(user):
        size, size2 = struct.unpack('>II', user[at:at + 8])
        if size < 40 or size != size2 or at + size > len(user):
            break
        name = user[at + 8:at + 40].rstrip(b'\0').decode('latin-1')
        print(name, size - 40)
        if name == wanted:
            open(out, 'wb').write(user[at + 40:at + size])
        at += size


if __name__ == '__main__':
    main(*sys.argv[1:])
