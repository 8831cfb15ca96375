#!/usr/bin/env python3
"""Writes per-frame dynamic metadata records (268 bytes, host order, 0xFF
fill, size word 0 for a frame without a record) and per-frame header copies
(exposure at 396, Master TC record at 424, tilt and roll at 1116/1120), and in
frames.json the texts each frame's refreshed rows must show.

Usage: frame_records.py FOLDER FRAMES
"""
import json
import os
import random
import struct
import sys


def main(folder, frames):
    rng = random.Random(118)
    records, headers, expected = bytearray(), bytearray(), []
    for frame in range(frames):
        rec = bytearray(b'\xff' * 268)
        header = bytearray(b'\xff' * 4096)
        present = frame % 7 != 3
        flags = rng.choice([0, 1 << 31, 1 << 29, (1 << 31) | (1 << 29)]) | frame
        tilt, roll = rng.randint(-1800, 1800), rng.randint(-1800, 1800)
        wb_r, wb_b = rng.uniform(0.5, 3.0), rng.uniform(0.5, 3.0)
        focal = rng.randint(0, 300000)
        lag_type, lag_value = rng.randint(0, 254), rng.randint(0, 254)
        if present:
            struct.pack_into('=I', rec, 0, 268)
            struct.pack_into('=I', rec, 12, flags)
            struct.pack_into('=I', rec, 180, focal)
            # lag type in the atom's byte 203, the value in 202: the word's low bytes
            struct.pack_into('=I', rec, 200, 0xFFFF0000 | lag_value << 8 | lag_type)
            struct.pack_into('=ii', rec, 236, tilt, roll & 0xFFFF)
            struct.pack_into('=ff', rec, 244, wb_r, wb_b)
        else:
            struct.pack_into('=I', rec, 0, 0)
        exposure = rng.randint(1000, 40000)
        h, m, s, f = frame // 90000, frame // 1500 % 60, frame // 25 % 60, frame % 25
        bcd = lambda n: (n // 10) << 4 | n % 10
        struct.pack_into('<I', header, 396, exposure)
        struct.pack_into('<IIII', header, 424, bcd(h) << 24 | bcd(m) << 16 | bcd(s) << 8 | bcd(f), frame, 25000,
                         0)
        struct.pack_into('<II', header, 1116, (-tilt) & 0xFFFFFFFF, 0xFFFFFFFF)
        wb = lambda v: '%8.5f' % struct.unpack('<f', struct.pack('<f', v))[0]
        angle = lambda v: '%3.3f' % (struct.unpack('<h', struct.pack('<H', v & 0xFFFF))[0] / 10.0)
        flag_text = '--' if not present else (' PREREC' if flags & (1 << 29) else '') + (
            ' RUN' if flags & (1 << 31) else '')
        expected.append({
            'present': present,
            'flags': flag_text,
            'wbR': wb(wb_r) if present else None,
            'wbB': wb(wb_b) if present else None,
            'tilt': angle(tilt) if present else angle(-tilt),
            'roll': angle(roll) if present else '--',
            'focal': '%.3f' % (focal / 1000.0) if present else '--',
            'lagType': str(lag_type) if present else None,
            'lagValue': str(lag_value) if present else None,
            'masterTc': '%02d:%02d:%02d:%02d' % (h, m, s, f),
            'exposure': '%.3f ms' % (exposure / 1000.0),
        })
        records += rec
        headers += header
    with open(os.path.join(folder, 'records.bin'), 'wb') as out:
        out.write(records)
    with open(os.path.join(folder, 'headers.bin'), 'wb') as out:
        out.write(headers)
    with open(os.path.join(folder, 'frames.json'), 'w') as out:
        json.dump(expected, out)


if __name__ == '__main__':
    main(sys.argv[1], int(sys.argv[2]))
