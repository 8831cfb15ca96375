#!/usr/bin/env python3
"""Writes raw frames and DPX files carrying raw camera headers, built from
the header and user-data tables with struct alone, and beside each one the
bytes a reader must return (.header, .lut) and a JSON file of facts.

Usage: raw_header_fixtures.py FOLDER

Raw header: 4096 bytes, numbers least significant byte first. Root block:
magic "KOVA" at 0, byte-order word at 4, header size at 8, version at 12.
Look LUT: colour processing version at 88, LUT mode at 236, offset at 240,
size at 244. Older headers: 512 bytes, header size at 8, version at 12,
width at 16, height at 20.

DPX user data at 2048: a 32-byte identification, then either one raw header
("KOVAMETADATAV3") with a renderer record at 6176, or chunks ("MULTICHUNK
USER DATA V1") of a 40-byte head (two big-endian size words counting the
head, a 32-byte name) and the payload; a size of 0 ends them.
"""
import json
import os
import random
import struct
import sys

rng = random.Random(15)
facts = {}


def rand_bytes(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def v3_header(cpv=4, lut_mode=1, lut_offset=0xFFFFFFFF, lut_size=6144, version=3):
    h = bytearray(rand_bytes(4096))
    h[0:4] = b'KOVA'
    h[4:8] = bytes([0x12, 0x34, 0x56, 0x78])
    struct.pack_into('<III', h, 8, 4096, version, 68)
    struct.pack_into('<I', h, 88, cpv)
    struct.pack_into('<III', h, 236, lut_mode, lut_offset, lut_size)
    return h


def older_header(version, width, height):
    h = bytearray(rand_bytes(512))
    struct.pack_into('<IIIII', h, 4, 0xDEADBEEF, 512, version, width, height)
    return h


def converted(old):
    """The version 3 header an older one becomes."""
    size, version, width, height = struct.unpack_from('<IIII', old, 8)
    h = bytearray(4096)
    struct.pack_into('<I', h, 8, size)
    struct.pack_into('<I', h, 28, version)
    struct.pack_into('<II', h, 20, width, height)
    struct.pack_into('<I', h, 116, 200)
    struct.pack_into('<f', h, 196, 1.0)
    struct.pack_into('<I', h, 192, 100)
    struct.pack_into('<I', h, 92, 5600)
    struct.pack_into('<I', h, 112, 1)
    struct.pack_into('<I', h, 356, 1)
    return h


def write(folder, name, data, header=None, lut=None, **more):
    open(os.path.join(folder, name), 'wb').write(data)
    if header is not None:
        open(os.path.join(folder, name + '.header'), 'wb').write(bytes(header))
    if lut is not None:
        open(os.path.join(folder, name + '.lut'), 'wb').write(bytes(lut))
    facts[name] = dict(size=len(data), **more)


def raw_frames(folder):
    lut = rand_bytes(6144)
    gap = rand_bytes(100)
    tail = rand_bytes(50)
    for name, kw, gets_lut in (('v3.kov', {}, True),
                               ('v3_cpv_unset.kov', dict(cpv=0xFFFFFFFF), True),
                               ('v3_size6143.kov', dict(lut_size=6143), False),
                               ('v3_cpv3.kov', dict(cpv=3), False),
                               ('v3_mode2.kov', dict(lut_mode=2), False)):
        h = v3_header(lut_offset=4196, **kw)
        write(folder, name, bytes(h) + gap + lut + tail, h, lut if gets_lut else None)
    h = v3_header(lut_offset=4096 + 100 + 6144 + 50 + 1)
    write(folder, 'v3_lut_offset_past_end.kov', bytes(h) + gap + lut + tail, h)
    h = v3_header(lut_offset=4196 + 51)
    write(folder, 'v3_lut_cut.kov', bytes(h) + gap + lut + tail, h)
    for version in (1, 2):
        old = older_header(version, 1920 + version, 1080 + version)
        write(folder, 'v%d.kov' % version, bytes(old) + rand_bytes(4096), converted(old))
    for name, version in (('v7.kov', 7), ('v0.kov', 0), ('vneg.kov', 0xFFFFFFFE)):
        h = v3_header(version=version)
        write(folder, name, bytes(h) + lut, h)
    write(folder, 'short.kov', bytes(v3_header())[:4095])


def dpx(order, user, pixels=None, size_field=None, magic=None):
    """A 2x2 10-bit RGB DPX whose user data follows the 2048-byte header."""
    e = '>' if order == 'big' else '<'
    offset = (2048 + len(user) + 511) // 512 * 512
    if pixels is None:
        pixels = struct.pack(e + '4I', *[(512 << 22) | (256 << 12) | (128 << 2)] * 4)
    head = bytearray(2048)
    head[0:4] = magic or (b'SDPX' if order == 'big' else b'XPDS')
    struct.pack_into(e + 'I', head, 4, offset)
    head[8:12] = b'V2.0'
    struct.pack_into(e + 'IIII', head, 16, offset + len(pixels), 1, 1664, 384)
    struct.pack_into(e + 'I', head, 32, len(user) if size_field is None else size_field)
    struct.pack_into(e + 'HHII', head, 768, 0, 1, 2, 2)
    head[780 + 20] = 50
    head[780 + 23] = 10
    struct.pack_into(e + 'HHI', head, 780 + 24, 1, 0, offset)
    data = bytes(head) + user
    return data + b'\0' * (offset - len(data)) + pixels


def ident(text):
    return text.ljust(32, b'\0')


def chunk(name, payload):
    size = len(payload) + 40
    return struct.pack('>II', size, size) + ident(name) + payload


def renderer_record(name, version, creator, text):
    return ident(name) + struct.pack('<Ii', version, len(text)) + creator.ljust(100, b'\0') + text


def korin_record(look, exposure, white, gamma):
    return struct.pack('<I', 1) + b'LMR'.ljust(100, b'\0') + b''.join(t.ljust(32, b'\0')[:32] for t in (look, exposure, white, gamma))


def single_block(folder, order):
    lut = rand_bytes(6144)
    text = b'look=on\0junk'
    h = v3_header(lut_offset=8192)
    user = ident(b'KOVAMETADATAV3') + bytes(h) + renderer_record(b'KOVARAWRENDERER', 5, b'Lumora test', text)
    user += b'\0' * (8192 - len(user)) + lut
    write(folder, 'single_%s.dpx' % order, dpx(order, user), h, lut,
          renderer=dict(name='KOVARAWRENDERER', version=5, textLength=len(text), creator='Lumora test', text='look=on'))


def chunk_layout(folder, order):
    lut = rand_bytes(6144)
    user = ident(b'MULTICHUNK USER DATA V1')
    user += chunk(b'KOVA.RAWMETADATAV3.ORIGINAL', bytes(v3_header(version=9)))
    lut_at = len(user) + 40
    user += chunk(b'LUMORA.TEST.LUT', lut)
    h = v3_header(lut_offset=lut_at)
    boundaries = [32, lut_at - 40, len(user)]
    user += chunk(b'KOVA.RAWMETADATAV3', bytes(h))
    boundaries.append(len(user))
    user += chunk(b'KOVA.RAWRENDERER', struct.pack('<I', 2) + b'Converter 7'.ljust(100, b'\0') + b'Gamma=2.4\0Look=on\0\0' + b'X' * 9)
    boundaries.append(len(user))
    lut3d_at = 2048 + len(user) + 40
    user += chunk(b'KOVA.KOVARAW3DLUT', rand_bytes(300))
    boundaries.append(len(user))
    user += chunk(b'KOVA.KORINMETADATA', korin_record(b'Day Look', b'800', b'5600', b'LOOK'))
    boundaries.append(len(user))
    terminator = len(user)
    user += b'\0' * 64
    expected = bytearray(h)
    struct.pack_into('<I', expected, 240, lut3d_at)
    write(folder, 'chunks_%s.dpx' % order, dpx(order, user), expected, lut,
          boundaries=[2048 + b for b in boundaries], terminator=2048 + terminator, userEnd=2048 + len(user),
          renderer=dict(name='KOVARAWCONVERTER', version=2, textLength=0, creator='Converter 7', text='Gamma=2.4\nLook=on\n'))


def older_names(folder, order):
    old = older_header(2, 4096, 2160)
    payload = bytes(old) + rand_bytes(4096 - 512)
    text = b'Sharpness=3\0'
    user = ident(b'MULTICHUNK USER DATA V1') + chunk(b'KOVAMETADATAV3', payload)
    user += chunk(b'KOVARAWRENDERER', renderer_record(b'KOVARAWRENDERER', 4, b'Old converter', text)) + bytes(40)
    write(folder, 'older_names_%s.dpx' % order, dpx(order, user), converted(old),
          renderer=dict(name='KOVARAWRENDERER', version=4, textLength=len(text), creator='Old converter', text='Sharpness=3'))


def snapshots(folder):
    full = b'ABCDEFGHIJKLMNOPQRSTUVWXYZ012345'
    user = ident(b'MULTICHUNK USER DATA V1')
    user += chunk(b'KOVA.KORINMETADATA', korin_record(b'First', b'400', b'3200', b'REC-709'))
    user += chunk(b'KOVA.KORINMETADATA', korin_record(full, b'1600', b'', b'NACRE')) + bytes(8)
    write(folder, 'korin_twice.dpx', dpx('little', user), look=full.decode(), exposure='1600', white='', gamma='NACRE')
    short = user[:32] + chunk(b'KOVA.KORINMETADATA', korin_record(b'Cut', b'1', b'2', b'3')[:200]) + bytes(8)
    write(folder, 'korin_short.dpx', dpx('big', short))


def odd_files(folder):
    write(folder, 'first_chunk_zero.dpx', dpx('big', ident(b'MULTICHUNK USER DATA V1') + bytes(64)))
    write(folder, 'other_id.dpx', dpx('big', ident(b'SOMEONE ELSE') + rand_bytes(64)))
    write(folder, 'plain.dpx', dpx('little', b'', pixels=rand_bytes(64)))
    good = ident(b'MULTICHUNK USER DATA V1') + chunk(b'KOVA.RAWMETADATAV3', bytes(v3_header()))
    write(folder, 'bad_magic.dpx', dpx('big', good, magic=b'ABCD'))
    write(folder, 'chunk_size_20.dpx', dpx('big', good[:32] + struct.pack('>II', 20, 20) + good[40:]))
    write(folder, 'chunk_past_user_data.dpx', dpx('big', good, size_field=len(good) - 1))
    write(folder, 'size_field_16.dpx', dpx('big', good, size_field=16))
    write(folder, 'size_field_unset.dpx', dpx('little', good, size_field=0xFFFFFFFF), v3_header_copy(good))
    write(folder, 'short_identification.dpx', dpx('big', b'')[:2060])


def v3_header_copy(user):
    return user[32 + 40:32 + 40 + 4096]


def main(folder):
    raw_frames(folder)
    for order in ('big', 'little'):
        single_block(folder, order)
        chunk_layout(folder, order)
        older_names(folder, order)
    snapshots(folder)
    odd_files(folder)
    json.dump(facts, open(os.path.join(folder, 'facts.json'), 'w'), indent=1)


if __name__ == '__main__':
    main(sys.argv[1])
