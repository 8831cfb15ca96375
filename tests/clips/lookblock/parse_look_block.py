#!/usr/bin/env python3
"""Reads a "KOVLUT3D" look block (little-endian) on its own and prints its
fields as key=value lines; exits non-zero when the layout does not hold."""
import hashlib
import struct
import sys


def cstring(data):
    return data.split(b'\0', 1)[0].decode('latin-1')


def main(path, offset=0, length=None):
    with open(path, 'rb') as f:
        raw = f.read()
    block = raw[offset:] if length is None else raw[offset:offset + length]
    assert block[:8] == b'KOVLUT3D', 'tag'
    version, zero, total = struct.unpack_from('<III', block, 8)
    assert version == 1 and zero == 0, 'version words'
    assert total == len(block), 'total %d of %d' % (total, len(block))
    assert hashlib.md5(block[36:]).digest() == block[20:36], 'md5'
    lut_at, lut_size, video_at, video_size, design_at, design_size, tail = struct.unpack_from('<7I', block, 164)
    assert tail == 0
    d = 0 if design_at == 0xffffffff else design_size
    if d:
        assert design_at == 192
    else:
        assert design_at == 0xffffffff and design_size == 0xffffffff, 'no design data'
    assert lut_at == 192 + d, 'lut offset'
    n, word, zero = struct.unpack_from('<III', block, lut_at)
    assert zero == 0
    s = (6 * n ** 3 + 3) // 4 * 4
    assert lut_size == 12 + s, 'lut size'
    samples = struct.unpack_from('<%dH' % (3 * n ** 3), block, lut_at + 12)
    assert block[lut_at + 12 + 6 * n ** 3:lut_at + lut_size] == bytes(s - 6 * n ** 3), 'padding'
    assert video_at == lut_at + lut_size, 'video offset'
    assert video_size in (64, 140) and total == video_at + video_size, 'video size'
    video = block[video_at:video_at + video_size]
    print('n=%d' % n)
    print('word=%d' % word)
    print('samples=%s' % ','.join(str(v) for v in samples[:4]))
    print('last_sample=%d' % samples[-1])
    print('name=%s' % cstring(block[36:100]))
    print('colour_space=%s' % cstring(block[100:164]))
    print('design=%s' % block[192:192 + d].hex())
    print('video_key=%s' % cstring(video[:64]))
    print('video=%s' % ','.join(str(v) for v in struct.unpack_from('<19I', video, 64)) if video_size == 140 else 'video=')
    print('lut_at=%d' % lut_at)
    print('video_at=%d' % video_at)
    print('total=%d' % total)


if __name__ == '__main__':
    main(sys.argv[1], *(int(v) for v in sys.argv[2:]))
