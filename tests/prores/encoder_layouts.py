"""Builds encoder source pictures from planes ffmpeg rendered.

  encoder_layouts.py LAYOUT IN WIDTH HEIGHT OUT
      IN holds ffmpeg's 'ayuv64le' picture (16-bit little-endian A, Y, U, V per
      pixel) for r408, y408, v216 and r4fl, or its 'rgba64be' picture for b64a.
      OUT gets the picture packed in LAYOUT, rows width x bytes per pixel apart.
"""
import sys

import numpy as np


def main():
    layout, source, width, height, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    if layout == "b64a":
        rgba = np.fromfile(source, dtype=">u2").reshape(height, width, 4)
        packed = np.stack([rgba[..., 3], rgba[..., 0], rgba[..., 1], rgba[..., 2]], axis=-1).astype(">u2")
        packed.tofile(out)
        return
    ayuv = np.fromfile(source, dtype="<u2").reshape(height, width, 4).astype(np.float64)
    a, y, u, v = (ayuv[..., i] for i in range(4))
    to8 = lambda p: np.clip(np.floor(p / 256.0 + 0.5), 0, 255).astype(np.uint8)
    if layout == "y408":
        packed = np.stack([to8(a), to8(y), to8(u), to8(v)], axis=-1)
    elif layout == "r408":
        packed = np.stack([to8(a), np.clip(to8(y).astype(np.int32) - 16, 0, 255).astype(np.uint8), to8(u), to8(v)],
                          axis=-1)
    elif layout == "v216":
        even = lambda p: np.repeat(p[:, 0::2], 2, axis=1)[:, :width]
        pairs = np.zeros((height, (width + 1) // 2 * 2, 2), dtype="<u2")
        pairs[:, :width, 0] = np.where(np.arange(width) % 2 == 0, even(u), even(v))
        pairs[:, :width, 1] = y
        if width % 2:
            pairs[:, width, 0] = v[:, width - 1]
            pairs[:, width, 1] = y[:, width - 1]
        packed = pairs[:, :width] if width % 2 == 0 else pairs
    elif layout == "r4fl":
        packed = np.stack([a / 65535.0, (y / 256.0 - 16) / 255.0, u / 256.0 / 255.0, v / 256.0 / 255.0],
                          axis=-1).astype("<f4")
    else:
        raise SystemExit("unknown layout " + layout)
    packed.tofile(out)


main()
