#!/usr/bin/env python3
"""Writes a raw camera frame built with struct: a version 3 header of a
KORIN camera with a look name, the ten look values and a KLF2 look-LUT block
placed after the header, with LUT data and design data behind it.

Usage: raw_look_frame.py PATH LOOKNAME BLOCK DESIGN
  BLOCK  inside: the block lies in the file; outside: its size reaches past
         the end of the file
  DESIGN set: the design-data and LUT-data fields are set; unset: all bits
         set
Numbers are least significant byte first; bytes not set are 0xFF.
"""
import struct
import sys

BLOCK_SIZE = 256
DESIGN = struct.pack('<IH', 0x4E474944, 7) + b'\0' * 10
LUT = b'\x10' * 32


def main():
    path, look, block_place, design = sys.argv[1:5]
    h = bytearray(b'\xff' * 4096)
    h[0:4] = b'KOVA'
    struct.pack_into('<III', h, 4, 0x12345678, 4096, 3)
    struct.pack_into('<I', h, 88, 5)
    h[204:236] = look.encode().ljust(32, b'\0')
    struct.pack_into('<f', h, 252, 0.75)
    struct.pack_into('<9f', h, 256, 1.1, 1.2, 1.3, 0.01, 0.02, 0.03, 0.9, 0.8, 0.7)
    struct.pack_into('<I', h, 356, 5)
    struct.pack_into('<HH', h, 780, 1, 0)
    block_at = 4096
    design_at = block_at + BLOCK_SIZE
    lut_at = design_at + len(DESIGN)
    struct.pack_into('<II', h, 240, block_at, BLOCK_SIZE * (100 if block_place == 'outside' else 1))
    b = bytearray(BLOCK_SIZE)
    b[0:8] = b'KOVLUT3D'
    b[36:100] = b'custom.cube'.ljust(64, b'\0')
    b[100:164] = b'LogC-Wide'.ljust(64, b'\0')
    if design == 'set':
        struct.pack_into('<IIII', b, 164, lut_at, len(LUT), design_at, len(DESIGN))
    else:
        b[164:180] = b'\xff' * 16
    with open(path, 'wb') as out:
        out.write(h + b + DESIGN + LUT)


main()
