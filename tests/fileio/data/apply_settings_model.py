#!/usr/bin/env python3
"""A model of how raw converter settings change a 4096-byte raw header.

Usage: apply_settings_model.py HEADER_IN HEADER_OUT [name=value ...]
Settings not given keep their defaults (lens squeeze 1, camera type 2, all
else 0 or off). Numbers are stored little-endian; doubles become uint32 by
truncation toward zero and float32 by rounding.
"""
import math
import struct
import sys

DEFAULTS = dict(version=0.0, target=0, ei=0, wb=0.0, wbcc=0.0, sharpness=0, squeeze=1.0, look='', applied=0,
                mono=0, cdl_mode=0, checksum=0, nd=0, flip=0, keep=0, camera=2, nr_mode=0, nr_strength=0.0,
                active=0, printer='0,0,0', slope='0,0,0', offset='0,0,0', power='0,0,0', saturation=0.0,
                wbf='0,0,0')
TARGETS = {0: 0, 7: 0, 1: 5, 2: 1, 3: 3, 8: 3, 9: 3, 4: 4}
ACTIVE = {0: (0, 0, 3424, 2202), 1: (272, 21, 2880, 2160), 2: (432, 28, 2560, 2145), 3: (752, 21, 1920, 2160)}


def main(path_in, path_out, *pairs):
    s = dict(DEFAULTS)
    for pair in pairs:
        key, value = pair.split('=', 1)
        s[key] = type(DEFAULTS[key])(value) if not isinstance(DEFAULTS[key], str) else value
    h = bytearray(open(path_in, 'rb').read())
    u32 = lambda at, v: struct.pack_into('<I', h, at, v & 0xFFFFFFFF)
    f32 = lambda at, v: struct.pack_into('<f', h, at, v)
    triple = lambda at, text: [f32(at + 4 * i, float(v)) for i, v in enumerate(text.split(','))]
    version = s['version']
    u32(88, math.trunc(version))
    u32(188, TARGETS.get(s['target'], 2))
    u32(116, s['ei'])
    u32(92, math.trunc(s['wb']))
    f32(96, s['wbcc'])
    u32(192, s['sharpness'])
    f32(196, s['squeeze'])
    h[204:236] = s['look'].encode()[:32].ljust(32, b'\0')
    if s['applied'] or version >= 5.0:
        u32(236, 1 if s['mono'] and version == 4.0 else 2 if version >= 5.0 else 0)
        triple(292, s['printer'])
        triple(256, s['slope'])
        triple(268, s['offset'])
        triple(280, s['power'])
        f32(252, s['saturation'])
    u32(304, s['cdl_mode'])
    u32(248, s['checksum'])
    struct.pack_into('<H', h, 904, s['nd'])
    if s['nd'] == 1:
        struct.pack_into('<H', h, 906, 1300)
    if not s['keep']:
        current, = struct.unpack_from('<I', h, 200)
        u32(200, {4: 1, 8: 3 if current == 9 else 2, 12: 3}.get(s['flip'], current))
    factors = [float(v) for v in s['wbf'].split(',')]
    if all(f != 0 for f in factors):
        triple(100, s['wbf'])
    if s['camera'] != 0:
        u32(356, s['camera'])
    if version >= 5.0:
        u32(2528, 1 if s['nr_mode'] else 0)
        u32(2520, s['nr_mode'])
        u32(2516, 1)
        u32(2512, 52)
        f32(2524, s['nr_strength'])
        if struct.unpack_from('<I', h, 20)[0] == 3424 and s['active'] in ACTIVE:
            struct.pack_into('<IIII', h, 36, *ACTIVE[s['active']])
    open(path_out, 'wb').write(bytes(h))


if __name__ == '__main__':
    main(*sys.argv[1:])
