#!/usr/bin/env python3
"""Writes test essence for the clip writer: raw Bayer frames and PCM sound.

usage: essence.py OUTDIR raw WIDTH HEIGHT DEPTH FRAMES
         raw%03d.bin (from 1): an RGGB mosaic of a moving colour ramp,
         DEPTH (8 or 16) bits a sample, 16-bit samples little-endian
       essence.py OUTDIR sound CHANNELS SAMPLES BITS
         sound%d.bin (from 0): SAMPLES samples of a sine tone per channel,
         BITS (16 or 24) bits a sample, little-endian as AES3 carries them
Only the Python standard library is used.
"""
import math
import os
import sys


def bayer_frame(width, height, depth, k):
    top = (1 << depth) - 1
    out = bytearray()
    for y in range(height):
        for x in range(width):
            # Red, green and blue ramps drift apart from frame to frame.
            if y % 2 == 0 and x % 2 == 0:
                v = (x * 7 + k * 13) % (top + 1)
            elif y % 2 == 1 and x % 2 == 1:
                v = (y * 11 + k * 5) % (top + 1)
            else:
                v = ((x + y) * 3 + k) % (top + 1)
            out += v.to_bytes(depth // 8, 'little')
    return bytes(out)


def sine(samples, bits, channel):
    peak = (1 << (bits - 1)) - 1
    step = 2 * math.pi * 440.0 * (channel + 1) / 48000.0
    out = bytearray()
    for n in range(samples):
        v = int(round(peak * 0.5 * math.sin(step * n)))
        out += v.to_bytes(bits // 8, 'little', signed=True)
    return bytes(out)


def main():
    folder, kind = sys.argv[1], sys.argv[2]
    numbers = [int(a) for a in sys.argv[3:]]
    if kind == 'raw':
        width, height, depth, frames = numbers
        if depth not in (8, 16):
            raise SystemExit('depth %d not written' % depth)
        for k in range(frames):
            with open(os.path.join(folder, 'raw%03d.bin' % (k + 1)), 'wb') as f:
                f.write(bayer_frame(width, height, depth, k))
    elif kind == 'sound':
        channels, samples, bits = numbers
        if bits not in (16, 24):
            raise SystemExit('%d-bit sound not written' % bits)
        for channel in range(channels):
            with open(os.path.join(folder, 'sound%d.bin' % channel), 'wb') as f:
                f.write(sine(samples, bits, channel))
    else:
        raise SystemExit('unknown essence kind ' + kind)


if __name__ == '__main__':
    main()
