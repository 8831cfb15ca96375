#!/usr/bin/env python3
"""Prints the 10-bit RGB codes of a big-endian 10-bit CbYCr DPX file
(packing 1, one Cb Y Cr word per pixel) converted with the Rec. 709 formula
of the DPX reader, one line per pixel: "r g b".

Usage: dpx_cbycr_expected.py FILE
"""
import struct
import sys

import numpy as np

KR, KG, KB = 0.2126, 0.7152, 0.0722
CB_SCALE, CR_SCALE = 0.5389092476826902, 0.63500127000254


def main(path):
    data = open(path, 'rb').read()
    width, height = struct.unpack('>II', data[772:780])
    offset = struct.unpack('>I', data[780 + 28:780 + 32])[0]
    words = np.frombuffer(data, dtype='>u4', count=width * height, offset=offset).astype(np.int64)
    cb = (words >> 22) & 0x3FF
    y = (words >> 12) & 0x3FF
    cr = (words >> 2) & 0x3FF
    luma = y * 1023.0 / 1024.0
    r = luma + (cr - 512) * (1023.0 / 1024.0) / CR_SCALE
    b = luma + (cb - 512) * (1023.0 / 1024.0) / CB_SCALE
    g = luma / KG - r * KR / KG - b * KB / KG
    for values in zip(*(np.clip(c, 0, 1023).astype(np.int64) for c in (r, g, b))):
        print(*values)


if __name__ == '__main__':
    main(sys.argv[1])
