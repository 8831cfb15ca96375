#!/usr/bin/env python3
"""Writes small camera-layout MXF clips for the tests, from a JSON description.

usage: mxfgen.py CONFIG.json OUT.mxf MANIFEST.txt

The manifest lists what was written, one fact a line:
  duration N / start_timecode N / umid HEX / header_offset N / essence_start N
  frame K CP_OFFSET PICTURE_OFFSET PICTURE_SIZE
  audio K CHANNEL OFFSET SIZE
"pictures" names a raw ProRes stream whose frames become the pictures;
"header_words" sets little-endian 32-bit words of the camera header by offset
(the clip's header: a reader puts each frame's own timecode word at 424 and
frame count at 428 into its copy, counted from "start_timecode" at the rate
word 420, whatever they hold here);
"prores_variant" is the last byte of the ProRes coding label (3 422, 4 HQ, 5 4444).
"luts" gives the grid size of each of the four LUT items (null: absent); their
samples are a counting pattern of a nonsense full scale unless "lut_look" is
true, which writes a mild contrast and warm look of full scale 65535 instead,
also as a .cube file at "lut_cube" when that names a path; "lut_codes" names a
text file of the 16-bit codes of a look of full scale 65535 (RGB per entry, red
slowest, blue fastest) that the LUT items hold instead.
Only the Python standard library is used.
"""
import hashlib
import json
import math
import struct
import sys

KAG_DEFAULT = 512

# Keys and labels.
def ul(text):
    return bytes(int(b, 16) for b in text.split('.'))

PARTITION = '06.0e.2b.34.02.05.01.01.0d.01.02.01.01.{kind:02x}.{status:02x}.00'
PRIMER = ul('06.0e.2b.34.02.05.01.01.0d.01.02.01.01.05.01.00')
RIP = ul('06.0e.2b.34.02.05.01.01.0d.01.02.01.01.11.01.00')
FILL = ul('06.0e.2b.34.01.01.01.02.03.01.02.10.01.00.00.00')
INDEX_SEGMENT = ul('06.0e.2b.34.02.53.01.01.0d.01.02.01.01.10.01.00')
OP1A = ul('06.0e.2b.34.04.01.01.01.0d.01.02.01.01.01.09.00')

def set_key(byte14):
    return ul('06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.%02x.00' % byte14)

PREFACE, IDENTIFICATION, CONTENT_STORAGE, ECD = set_key(0x2f), set_key(0x30), set_key(0x18), set_key(0x23)
MATERIAL, SOURCE, TRACK, SEQUENCE = set_key(0x36), set_key(0x37), set_key(0x3b), set_key(0x0f)
SOURCE_CLIP, TIMECODE, MULTIPLE, CDCI = set_key(0x11), set_key(0x14), set_key(0x44), set_key(0x28)
MPEG_DESCRIPTOR, AES3_DESCRIPTOR = set_key(0x51), set_key(0x47)
KOVARAW_DESCRIPTOR = ul('06.0e.2b.34.02.53.01.0d.0f.01.01.01.01.01.01.00')

CONTAINERS = {
    'prores': ul('06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.1c.01.00'),
    'kovaraw': ul('06.0e.2b.34.04.01.01.0d.0f.01.02.01.01.01.01.00'),
    'mpeg': ul('06.0e.2b.34.04.01.01.02.0d.01.03.01.02.04.60.01'),
}
ELEMENTS = {
    'prores': ul('06.0e.2b.34.01.02.01.01.0d.01.03.01.15.01.17.00'),
    'kovaraw': ul('06.0e.2b.34.01.02.01.0d.0f.01.03.01.01.01.01.00'),
    'mpeg': ul('06.0e.2b.34.01.02.01.01.0d.01.03.01.15.01.05.00'),
}
AES3_CONTAINER = ul('06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.03.00')
RDD18_CONTAINER = ul('06.0e.2b.34.04.01.01.0d.0e.17.04.04.01.02.01.01')
MULTIPLE_WRAPPING = ul('06.0e.2b.34.04.01.01.03.0d.01.03.01.02.7f.01.00')
RDD18_FRAMEWORK = ul('06.0e.2b.34.04.01.01.0d.0e.17.04.04.01.01.01.01')
DATA_ELEMENT = ul('06.0e.2b.34.02.01.01.0d.0e.17.01.04.17.01.04.00')

SYSTEM_METADATA_PACK = ul('06.0e.2b.34.02.05.01.01.0d.01.03.01.04.01.01.00')
PACKAGE_METADATA_SET = ul('06.0e.2b.34.02.43.01.01.0d.01.03.01.04.01.02.01')
PICTURE_METADATA_SET = ul('06.0e.2b.34.02.43.01.01.0d.01.03.01.04.01.03.02')
CRC_SET = ul('06.0e.2b.34.02.53.01.01.0d.01.03.01.14.01.02.01')
LENS_UNIT = ul('06.0e.2b.34.02.53.01.01.0c.02.01.01.01.01.00.00')
CAMERA_UNIT = ul('06.0e.2b.34.02.53.01.01.0c.02.01.01.02.01.00.00')
USER_ACQUISITION = ul('06.0e.2b.34.02.53.01.01.0c.02.01.01.7f.01.00.00')
COLOUR_SET = ul('06.0e.2b.34.02.13.01.0d.0f.01.04.02.01.01.01.00')
RDD18_EXTENDED = ul('06.0e.2b.34.02.53.01.0d.0e.17.01.04.01.03.01.01')
RDD18_SUBDESCRIPTOR = ul('06.0e.2b.34.02.53.01.0d.0e.17.01.04.01.03.01.02')
STATIC_XML = ul('06.0e.2b.34.01.01.01.05.03.01.02.20.01.00.00.00')

PICTURE_DEF = ul('06.0e.2b.34.04.01.01.01.01.03.02.02.01.00.00.00')
SOUND_DEF = ul('06.0e.2b.34.04.01.01.01.01.03.02.02.02.00.00.00')
TIMECODE_DEF = ul('06.0e.2b.34.04.01.01.01.01.03.02.01.01.00.00.00')

MPEG2_CODING = ul('06.0e.2b.34.04.01.01.03.04.01.02.02.01.01.11.00')
PRORES_CODING = ul('06.0e.2b.34.04.01.01.0d.04.01.02.02.03.06.03.00')
LABELS = {
    'bt709_transfer': ul('06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00'),
    'pq_transfer': ul('06.0e.2b.34.04.01.01.0d.04.01.01.01.01.0a.00.00'),
    'nacre_transfer': ul('06.0e.2b.34.04.01.01.0d.0e.17.04.01.03.01.02.01'),
    'equations_601': ul('06.0e.2b.34.04.01.01.01.04.01.01.01.02.01.00.00'),
    'equations_709': ul('06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00'),
    'primaries_709': ul('06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00'),
    'primaries_kwg3': ul('06.0e.2b.34.04.01.01.0d.0e.17.04.01.03.01.03.01'),
}

# Item ULs with their tags; tags from 0x8000 on are dynamic.
ITEMS = {
    0x3c0a: '06.0e.2b.34.01.01.01.01.01.01.15.02.00.00.00.00',
    0x3b02: '06.0e.2b.34.01.01.01.02.07.02.01.10.02.04.00.00',
    0x3b05: '06.0e.2b.34.01.01.01.02.03.01.02.01.05.00.00.00',
    0x3b06: '06.0e.2b.34.01.01.01.02.06.01.01.04.06.04.00.00',
    0x3b03: '06.0e.2b.34.01.01.01.02.06.01.01.04.02.01.00.00',
    0x3b09: '06.0e.2b.34.01.01.01.05.01.02.02.03.00.00.00.00',
    0x3b0a: '06.0e.2b.34.01.01.01.05.01.02.02.10.02.01.00.00',
    0x3b0b: '06.0e.2b.34.01.01.01.05.01.02.02.10.02.02.00.00',
    0x3c09: '06.0e.2b.34.01.01.01.02.05.20.07.01.01.00.00.00',
    0x3c01: '06.0e.2b.34.01.01.01.02.05.20.07.01.02.01.00.00',
    0x3c02: '06.0e.2b.34.01.01.01.02.05.20.07.01.03.01.00.00',
    0x3c04: '06.0e.2b.34.01.01.01.02.05.20.07.01.05.01.00.00',
    0x3c05: '06.0e.2b.34.01.01.01.02.05.20.07.01.07.00.00.00',
    0x3c06: '06.0e.2b.34.01.01.01.02.07.02.01.10.02.03.00.00',
    0x0102: '06.0e.2b.34.01.01.01.02.05.20.07.01.08.00.00.00',
    0x1901: '06.0e.2b.34.01.01.01.02.06.01.01.04.05.01.00.00',
    0x1902: '06.0e.2b.34.01.01.01.02.06.01.01.04.05.02.00.00',
    0x2701: '06.0e.2b.34.01.01.01.02.06.01.01.06.01.00.00.00',
    0x3f06: '06.0e.2b.34.01.01.01.04.01.03.04.05.00.00.00.00',
    0x3f07: '06.0e.2b.34.01.01.01.04.01.03.04.04.00.00.00.00',
    0x4401: '06.0e.2b.34.01.01.01.01.01.01.15.10.00.00.00.00',
    0x4405: '06.0e.2b.34.01.01.01.02.07.02.01.10.01.03.00.00',
    0x4404: '06.0e.2b.34.01.01.01.02.07.02.01.10.02.05.00.00',
    0x4403: '06.0e.2b.34.01.01.01.02.06.01.01.04.06.05.00.00',
    0x4701: '06.0e.2b.34.01.01.01.02.06.01.01.04.02.03.00.00',
    0x4801: '06.0e.2b.34.01.01.01.02.01.07.01.01.00.00.00.00',
    0x4804: '06.0e.2b.34.01.01.01.02.01.04.01.03.00.00.00.00',
    0x4b01: '06.0e.2b.34.01.01.01.02.05.30.04.05.00.00.00.00',
    0x4b02: '06.0e.2b.34.01.01.01.02.07.02.01.03.01.03.00.00',
    0x4803: '06.0e.2b.34.01.01.01.02.06.01.01.04.02.04.00.00',
    0x0201: '06.0e.2b.34.01.01.01.02.04.07.01.00.00.00.00.00',
    0x0202: '06.0e.2b.34.01.01.01.02.07.02.02.01.01.03.00.00',
    0x1001: '06.0e.2b.34.01.01.01.02.06.01.01.04.06.09.00.00',
    0x1201: '06.0e.2b.34.01.01.01.02.07.02.01.03.01.04.00.00',
    0x1101: '06.0e.2b.34.01.01.01.02.06.01.01.03.01.00.00.00',
    0x1102: '06.0e.2b.34.01.01.01.02.06.01.01.03.02.00.00.00',
    0x1502: '06.0e.2b.34.01.01.01.02.04.04.01.01.02.06.00.00',
    0x1501: '06.0e.2b.34.01.01.01.02.07.02.01.03.01.05.00.00',
    0x1503: '06.0e.2b.34.01.01.01.01.04.04.01.01.05.00.00.00',
    0x3001: '06.0e.2b.34.01.01.01.01.04.06.01.01.00.00.00.00',
    0x3002: '06.0e.2b.34.01.01.01.02.04.06.01.02.00.00.00.00',
    0x3004: '06.0e.2b.34.01.01.01.02.06.01.01.04.01.02.00.00',
    0x3006: '06.0e.2b.34.01.01.01.05.06.01.01.03.05.00.00.00',
    0x3f01: '06.0e.2b.34.01.01.01.04.06.01.01.04.06.0b.00.00',
    0x3201: '06.0e.2b.34.01.01.01.02.04.01.06.01.00.00.00.00',
    0x320c: '06.0e.2b.34.01.01.01.01.04.01.03.01.04.00.00.00',
    0x3203: '06.0e.2b.34.01.01.01.01.04.01.05.02.02.00.00.00',
    0x3202: '06.0e.2b.34.01.01.01.01.04.01.05.02.01.00.00.00',
    0x3205: '06.0e.2b.34.01.01.01.01.04.01.05.01.08.00.00.00',
    0x3204: '06.0e.2b.34.01.01.01.01.04.01.05.01.07.00.00.00',
    0x3209: '06.0e.2b.34.01.01.01.01.04.01.05.01.0c.00.00.00',
    0x3208: '06.0e.2b.34.01.01.01.01.04.01.05.01.0b.00.00.00',
    0x320e: '06.0e.2b.34.01.01.01.01.04.01.01.01.01.00.00.00',
    0x3301: '06.0e.2b.34.01.01.01.02.04.01.05.03.0a.00.00.00',
    0x3302: '06.0e.2b.34.01.01.01.01.04.01.05.01.05.00.00.00',
    0x3308: '06.0e.2b.34.01.01.01.02.04.01.05.01.10.00.00.00',
    0x3210: '06.0e.2b.34.01.01.01.02.04.01.02.01.01.01.02.00',
    0x321a: '06.0e.2b.34.01.01.01.02.04.01.02.01.01.03.01.00',
    0x3219: '06.0e.2b.34.01.01.01.09.04.01.02.01.01.06.01.00',
    0x3d03: '06.0e.2b.34.01.01.01.05.04.02.03.01.01.01.00.00',
    0x3d02: '06.0e.2b.34.01.01.01.04.04.02.03.01.04.00.00.00',
    0x3d07: '06.0e.2b.34.01.01.01.05.04.02.01.01.04.00.00.00',
    0x3d01: '06.0e.2b.34.01.01.01.04.04.02.03.03.04.00.00.00',
    0x3d0a: '06.0e.2b.34.01.01.01.05.04.02.03.02.01.00.00.00',
    0x3d09: '06.0e.2b.34.01.01.01.05.04.02.03.03.05.00.00.00',
    0x3f0b: '06.0e.2b.34.01.01.01.05.05.30.04.06.00.00.00.00',
    0x3f0c: '06.0e.2b.34.01.01.01.05.07.02.01.03.01.0a.00.00',
    0x3f0d: '06.0e.2b.34.01.01.01.05.07.02.02.01.01.02.00.00',
    0x3f05: '06.0e.2b.34.01.01.01.04.04.06.02.01.00.00.00.00',
    0x3f08: '06.0e.2b.34.01.01.01.04.04.04.04.01.01.00.00.00',
    0x3f09: '06.0e.2b.34.01.01.01.05.04.04.04.01.06.00.00.00',
    0x3f0a: '06.0e.2b.34.01.01.01.05.04.04.04.02.05.00.00.00',
    0xffff: '06.0e.2b.34.01.01.01.0d.0f.01.04.05.01.01.01.00',
    0x8001: '06.0e.2b.34.01.01.01.0d.0f.01.05.03.04.01.01.00',  # Bayer pattern
    0x8002: '06.0e.2b.34.01.01.01.0d.0f.01.04.01.01.01.01.00',  # camera header
    0x8003: '06.0e.2b.34.02.04.01.0d.0f.01.05.02.03.01.01.00',  # 3D LUT 0
    0x8004: '06.0e.2b.34.02.04.01.0d.0f.01.05.02.03.01.01.01',
    0x8005: '06.0e.2b.34.02.04.01.0d.0f.01.05.02.03.01.01.02',
    0x8006: '06.0e.2b.34.02.04.01.0d.0f.01.05.02.03.01.01.03',
    0x8007: '06.0e.2b.34.02.04.01.0d.0f.01.05.02.04.01.01.00',  # video parameters v2
    0x8008: '06.0e.2b.34.02.04.01.0d.0f.01.05.02.02.01.01.00',  # LUT design data
    0x8009: '06.0e.2b.34.02.04.01.0d.0f.01.05.02.07.01.01.00',  # look-file information
    0x800a: '06.0e.2b.34.01.01.01.09.06.01.01.04.06.10.00.00',  # sub descriptors
    0x800b: '06.0e.2b.34.02.53.01.01.0c.02.01.01.02.01.00.00',  # camera unit set
    0x800c: '06.0e.2b.34.02.53.01.01.0c.02.01.01.01.01.00.00',  # lens unit set
    0x800d: '06.0e.2b.34.02.53.01.01.0c.02.01.01.7f.01.00.00',  # user acquisition set
    0x8200: '06.0e.2b.34.01.01.01.0d.0f.01.04.03.01.01.01.00',  # dynamic block
}
LUT_TAGS = [0x8003, 0x8004, 0x8005, 0x8006]


LOOK_FULL_SCALE = 65535


def look_colour(r, g, b):
    """A mild camera look on values of 0 to 1: a gentle S-curve for contrast,
    warmer mid-tones (red lifted, blue lowered) and slightly less colour;
    every output stays within 0 to 1."""
    curve = [x - 0.05 * math.sin(2 * math.pi * x) for x in (r, g, b)]
    bend = [4 * x * (1 - x) for x in curve]
    warm = [curve[0] + 0.04 * bend[0], curve[1], curve[2] - 0.04 * bend[2]]
    luma = 0.2126 * warm[0] + 0.7152 * warm[1] + 0.0722 * warm[2]
    return [luma + 0.9 * (x - luma) for x in warm]


def look_lattice(grid):
    """The look's lattice as 16-bit codes, one [r, g, b] per entry, red
    slowest and blue fastest, as the clip's LUT record holds it."""
    step = 1.0 / (grid - 1)
    return [[int(round(v * LOOK_FULL_SCALE)) for v in look_colour(r * step, g * step, b * step)]
            for r in range(grid) for g in range(grid) for b in range(grid)]


def write_cube(lattice, grid, path):
    """The same lattice as a .cube file (red fastest), for other readers."""
    with open(path, 'w') as out:
        out.write('LUT_3D_SIZE %d\n' % grid)
        for b in range(grid):
            for g in range(grid):
                for r in range(grid):
                    entry = lattice[(r * grid + g) * grid + b]
                    out.write('%.8f %.8f %.8f\n' % tuple(v / LOOK_FULL_SCALE for v in entry))


def ber4(n):
    return b'\x83' + n.to_bytes(3, 'big')


def ber(n, form=None):
    if form == 'short' and n < 128:
        return bytes([n])
    return ber4(n) if n < (1 << 24) else b'\x88' + n.to_bytes(8, 'big')


def klv(key, value, form=None):
    return key + ber(len(value), form) + value


def item(tag, value, width=2):
    if width == 2:
        return struct.pack('>HH', tag, len(value)) + value
    return struct.pack('>H', tag) + ber(len(value)) + value


def local_set(key, items, width=2):
    return klv(key, b''.join(item(t, v, width) for t, v in items))


def batch(elements, size=16):
    return struct.pack('>II', len(elements), size) + b''.join(elements)


def fill_to(position, kag, minimum=20):
    """A fill item that brings position to the next KAG boundary."""
    if kag <= 1:
        return b''
    gap = (-position) % kag
    if gap == 0:
        return b''
    while gap < minimum:
        gap += kag
    return FILL + ber4(gap - 20) + bytes(gap - 20)


def uid(seed):
    return hashlib.md5(('uid-%s' % seed).encode()).digest()


def umid(seed, length_byte=0x13):
    return (bytes.fromhex('060a2b340101010501010d20') + bytes([length_byte]) + b'\x00\x00\x00' +
            hashlib.md5(('umid-%s' % seed).encode()).digest())


def timestamp(year, month, day, hour=0, minute=0, second=0):
    return struct.pack('>HBBBBBB', year, month, day, hour, minute, second, 0)


def u16(v):
    return struct.pack('>H', v)


def u32(v):
    return struct.pack('>I', v)


def u64(v):
    return struct.pack('>Q', v)


def rational(num, den):
    return struct.pack('>II', num, den)


class Clip:
    def __init__(self, config):
        self.c = config
        self.kind = config.get('essence', 'prores')
        self.kag = config.get('kag', KAG_DEFAULT)
        self.frames = config.get('frames', 10)
        self.rate = config.get('rate', [24, 1])
        self.channels = config.get('channels', 2)
        self.bits = config.get('bits', 24)
        self.data_item = config.get('data_item', False)
        self.crc = config.get('crc', False)
        self.placement = config.get('index', 'per_body')
        self.per_partition = config.get('frames_per_partition', 4)
        self.index_duration = config.get('index_duration', self.per_partition)
        self.unfinished = config.get('unfinished', False)
        self.umid = umid(config.get('seed', 1))
        self.start_timecode = config.get('start_timecode', 86400)
        self.generations = config.get('generations', 1)
        self.scheme = config.get('scheme', 'old')
        self.run_in = config.get('run_in', 0)
        self.footer_metadata = config.get('footer_metadata', False)
        self.cbr = self.kind == 'kovaraw' and config.get('cbr', False)
        self.manifest = []
        self.pictures = prores_stream(config['pictures']) if 'pictures' in config else []

    # Essence content.
    def samples(self, k):
        num, den = self.rate
        base = 48000 * den // num
        key = num * 1000 // den
        mask = {29970: 0x15, 59940: 0x1b}.get(key, 0)
        return base + ((mask >> (k % 5)) & 1)

    def picture(self, k):
        if self.pictures:
            return self.pictures[k % len(self.pictures)]
        if self.cbr:
            size = self.c.get('raw_size', 3000)
        else:
            size = self.c.get('picture_size', 1000) + (k * 37) % 500
        seed = hashlib.md5(b'picture-%d' % k).digest()
        return (seed * (size // 16 + 1))[:size]

    def sound(self, k, channel):
        n = self.samples(k) * self.bits // 8
        seed = hashlib.md5(b'sound-%d-%d' % (k, channel)).digest()
        return (seed * (n // 16 + 1))[:n]

    def dynamic_block(self, k):
        block = bytearray(b'\xff' * 256)
        block[0:4] = b'\x11\x22\x33' + bytes([k & 0xff])
        for at, value in ((80, 0x1000 + k), (164, 0x2000 + k), (168, 0x3000 + k), (172, 0x4000 + k),
                          (224, 0x5000 + k), (228, 0x6000 + k), (232, 0x7000 + k), (236, 0x8000 + k)):
            block[at:at + 4] = u32(value)
        if k % 2 == 0:
            for at in (176, 180, 184):
                block[at:at + 2] = u16(0x0100 + at + k)
        block[188:190] = b'\xab' + bytes([k & 0xff])
        return bytes(block)

    def system_items(self, k):
        pack = bytearray(57)
        pack[0] = 0x5c
        pack[1] = 0x02
        pack[5:7] = u16(k & 0xffff)
        out = klv(SYSTEM_METADATA_PACK, bytes(pack))
        extended = umid(self.c.get('seed', 1), 0x33) + bytes(32)
        if self.c.get('foreign_umid_frame') == k:
            extended = umid('foreign', 0x33) + bytes(32)
        out += klv(PACKAGE_METADATA_SET, b'\x83\x00\x40' + extended)
        elements = b''
        if self.c.get('umid_element', False):
            umid_set = local_set(ul('06.0e.2b.34.02.53.01.01.0d.01.03.01.04.01.04.00'), [(0x3c0a, uid('x%d' % k))])
            elements += b'\x88' + u16(len(umid_set)) + umid_set
        lens = klv(LENS_UNIT, item(0x8200, self.dynamic_block(k)))
        elements += b'\x88' + u16(len(lens)) + lens
        out += klv(PICTURE_METADATA_SET, elements)
        if self.crc:
            crcs = [0xc0000000 + k] + [0xa0000000 + (k << 8) + c for c in range(self.channels)][: self.crc - 1]
            out += local_set(CRC_SET, [(0xffff, batch([u32(x) for x in crcs], 4))])
        return out

    def data(self, k):
        inner = local_set(CAMERA_UNIT, [(0x3c0a, uid('cam%d' % k))]) + local_set(USER_ACQUISITION, [(0x3c0a, uid('ua%d' % k))])
        return klv(DATA_ELEMENT, inner)

    def content_package(self, k, position):
        """One frame-wrapped content package at a file position, with its
        slice offset, picture item offset and sound item offsets."""
        out = bytearray(self.system_items(k))
        out += fill_to(position + len(out), self.kag)
        picture_item = len(out)
        out += klv(ELEMENTS[self.kind], self.picture(k))
        out += fill_to(position + len(out), self.kag)
        slice_offset = len(out)
        sounds = []
        for c in range(self.channels):
            key = bytearray(ul('06.0e.2b.34.01.02.01.01.0d.01.03.01.16.%02x.03.%02x' % (self.channels, c + 1)))
            sounds.append(len(out) + 20)
            out += klv(bytes(key), self.sound(k, c))
            out += fill_to(position + len(out), self.kag)
        if self.data_item:
            out += self.data(k)
            out += fill_to(position + len(out), self.kag)
        return bytes(out), picture_item, slice_offset, sounds

    # Header metadata.
    def essence_containers(self):
        labels = [CONTAINERS[self.kind]]
        if self.channels:
            labels.append(AES3_CONTAINER)
        if self.data_item:
            labels.append(RDD18_CONTAINER)
        labels += [MULTIPLE_WRAPPING] * self.c.get('extra_labels', 0)
        return labels[:self.c['labels']] if 'labels' in self.c else labels

    def track(self, name, track_id, number, definition, duration, clip):
        sequence = local_set(SEQUENCE, [(0x3c0a, uid(name + 'seq')), (0x0201, definition), (0x0202, u64(duration)),
                                        (0x1001, batch([uid(name + 'clip')]))])
        track = local_set(TRACK, [(0x3c0a, uid(name)), (0x4801, u32(track_id)), (0x4804, u32(number)),
                                  (0x4b01, rational(*self.rate)), (0x4b02, u64(0)), (0x4803, uid(name + 'seq'))])
        return track + sequence + clip

    def timecode_component(self, name, duration):
        num, den = self.rate
        base = (num + den - 1) // den
        return local_set(TIMECODE, [(0x3c0a, uid(name + 'clip')), (0x0201, TIMECODE_DEF), (0x0202, u64(duration)),
                                    (0x1502, u16(base)), (0x1501, u64(self.start_timecode)),
                                    (0x1503, bytes([1 if self.c.get('drop_frame') else 0]))])

    def source_clip(self, name, definition, duration, package, track_id):
        return local_set(SOURCE_CLIP, [(0x3c0a, uid(name + 'clip')), (0x0201, definition), (0x0202, u64(duration)),
                                       (0x1201, u64(0)), (0x1101, package), (0x1102, u32(track_id))])

    def generation_items(self, generation):
        return [(0x0102, uid('gen%d' % generation))] if self.generations > 1 else []

    def colour_set(self, generation):
        items = list(self.generation_items(generation))
        header = bytearray(self.c.get('camera_header_size', 4096))
        for i in range(len(header)):
            header[i] = (i * 7 + generation) & 0xff
        if len(header) >= 436:
            num, den = self.rate
            header[420:424] = struct.pack('<I', num * 1000 // den)
            header[432:436] = struct.pack('<I', 0x80000000 if self.c.get('drop_frame') else 0)
        for at, value in self.c.get('header_words', {}).items():
            header[int(at):int(at) + 4] = struct.pack('<I', value)
        if not self.c.get('no_camera_header'):
            items.append((0x8002, bytes(header)))
        for k, grid in enumerate(self.c.get('luts', [3, None, 2, None])):
            if grid is None:
                continue
            name = ('com.apple.proapps.colorspace.' + self.c.get('colour_space', 'rec1886')).encode()
            look = self.c.get('lut_look')
            codes = self.c.get('lut_codes')
            scale = LOOK_FULL_SCALE if look or codes else 5 + generation
            record = struct.pack('>IIHHIIIHH', 1, 2, 3, 4, scale, 6, 7, grid, len(name)) + name
            record += bytes((-len(record)) % 4)
            if codes:
                with open(codes) as source:
                    record += b''.join(u16(int(code)) for code in source.read().split())
            elif look:
                record += b''.join(u16(code) for entry in look_lattice(grid) for code in entry)
                if self.c.get('lut_cube'):
                    write_cube(look_lattice(grid), grid, self.c['lut_cube'])
            else:
                record += b''.join(u16((i * 13 + k) & 0xffff) for i in range(grid ** 3 * 3))
            if self.c.get('short_lut') == k:
                record = record[:-2]
            items.append((LUT_TAGS[k], record))
        if self.c.get('video_parameters', True):
            extra = b'vp-extra'
            values = b''.join(u32(1000 + i) for i in range(19))
            items.append((0x8007, u32(88 + len(extra)) + u16(2) + u16(1) + values + u16(len(extra)) + extra))
        if self.c.get('design_data', True):
            items.append((0x8008, b'design-data-' + bytes(range(20))))
        if self.c.get('look_file', True):
            name = self.c.get('look_name', 'Warm Look').encode()
            name_length = self.c.get('look_name_length', len(name))
            design = b'look-design'
            m = self.c.get('look_m', len(design))
            items.append((0x8009, u32(76 + len(design)) + u16(1) + u16(2) + u16(name_length) +
                          name.ljust(64, b'\0') + u16(m) + design))
        return local_set(COLOUR_SET, items, width=0)

    def header_metadata(self, duration, generation_sets=True):
        sets = []
        mp, sp = self.umid, umid('source-%s' % self.c.get('seed', 1))
        identifications = [uid('ident%d' % g) for g in range(self.generations)]
        containers = self.essence_containers()
        schemes = [RDD18_FRAMEWORK] if self.scheme == 'new' else []
        sets.append(local_set(PREFACE, [(0x3c0a, uid('preface')), (0x3b02, timestamp(2024, 5, 6)), (0x3b05, u16(259)),
                                        (0x3b06, batch(identifications)), (0x3b03, uid('storage')),
                                        (0x3b09, OP1A), (0x3b0a, batch(containers)), (0x3b0b, batch(schemes))]))
        for g in range(self.generations):
            sets.append(local_set(IDENTIFICATION, [
                (0x3c0a, identifications[g]), (0x3c09, uid('gen%d' % g)),
                (0x3c01, 'KOVA'.encode('utf-16-be')), (0x3c02, ('Camera %d' % g).encode('utf-16-be')),
                (0x3c05, uid('product')), (0x3c06, timestamp(2024, 5, 6 + g))]))
        sets.append(local_set(CONTENT_STORAGE, [(0x3c0a, uid('storage')), (0x1901, batch([uid('mp'), uid('sp')])),
                                                (0x1902, batch([uid('ecd')]))]))
        sets.append(local_set(ECD, [(0x3c0a, uid('ecd')), (0x2701, sp), (0x3f06, u32(2)), (0x3f07, u32(1))]))
        # Material package: timecode, picture and sound tracks.
        tracks = [uid('mtc'), uid('mpic')] + [uid('msnd%d' % c) for c in range(self.channels)]
        sets.append(local_set(MATERIAL, [(0x3c0a, uid('mp')), (0x4401, mp), (0x4405, timestamp(2024, 5, 6, 7, 8, 9)),
                                         (0x4404, timestamp(2024, 5, 6, 10, 11, 12)), (0x4403, batch(tracks))]))
        sets.append(self.track('mtc', 1, 0, TIMECODE_DEF, duration, self.timecode_component('mtc', duration)))
        sets.append(self.track('mpic', 2, 0, PICTURE_DEF, duration, self.source_clip('mpic', PICTURE_DEF, duration, sp, 2)))
        for c in range(self.channels):
            sets.append(self.track('msnd%d' % c, 3 + c, 0, SOUND_DEF, duration,
                                   self.source_clip('msnd%d' % c, SOUND_DEF, duration, sp, 3 + c)))
        stracks = [uid('spic')] + [uid('ssnd%d' % c) for c in range(self.channels)]
        descriptor = uid('multiple') if self.channels else uid('picture')
        sets.append(local_set(SOURCE, [(0x3c0a, uid('sp')), (0x4401, sp), (0x4405, timestamp(2024, 5, 6, 7, 8, 9)),
                                       (0x4404, timestamp(2024, 5, 6, 10, 11, 12)), (0x4403, batch(stracks)),
                                       (0x4701, descriptor)]))
        pic_number = int.from_bytes(ELEMENTS[self.kind][12:16], 'big')
        sets.append(self.track('spic', 2, pic_number, PICTURE_DEF, duration,
                               self.source_clip('spic', PICTURE_DEF, duration, bytes(32), 0)))
        for c in range(self.channels):
            sets.append(self.track('ssnd%d' % c, 3 + c, 0x16000300 + ((self.channels << 16) | (c + 1)), SOUND_DEF,
                                   duration, self.source_clip('ssnd%d' % c, SOUND_DEF, duration, bytes(32), 0)))
        if self.channels:
            subs = [uid('picture')] + [uid('sound%d' % c) for c in range(self.channels)]
            if self.c.get('foreign_subdescriptor'):
                subs.append(uid('elsewhere'))
            sets.append(local_set(MULTIPLE, [(0x3c0a, uid('multiple')), (0x3001, rational(*self.rate)),
                                             (0x3002, u64(duration)), (0x3004, MULTIPLE_WRAPPING), (0x3f01, batch(subs))]))
        sets.append(self.picture_descriptor(duration))
        for c in range(self.channels):
            sets.append(local_set(AES3_DESCRIPTOR, [
                (0x3c0a, uid('sound%d' % c)), (0x3006, u32(3 + c)), (0x3001, rational(48000, 1)),
                (0x3002, u64(duration)), (0x3004, AES3_CONTAINER), (0x3d03, rational(48000, 1)),
                (0x3d02, b'\x01'), (0x3d07, u32(1)), (0x3d01, u32(self.bits)), (0x3d0a, u16(self.bits // 8)),
                (0x3d09, u32(48000 * self.bits // 8))]))
        if self.scheme == 'new':
            sets.append(local_set(RDD18_EXTENDED, [(0x3c0a, uid('ext')), (0x800b, b'camera-unit'),
                                                   (0x800c, b'lens-unit'), (0x800d, b'user-acquisition')]))
            sets.append(local_set(RDD18_SUBDESCRIPTOR, [(0x3c0a, uid('extsub')), (0x800b, b'stream-camera'),
                                                        (0x800c, b'stream-lens'), (0x800d, b'stream-user')]))
        if generation_sets:
            for g in range(self.generations - 1, -1, -1):
                if g in self.c.get('generations_without_colour', []):
                    continue
                sets.append(self.colour_set(g))
        if self.c.get('static_xml'):
            xml = self.c['static_xml'].encode()
            sets.append(STATIC_XML + ber4(len(xml) + 16) + xml + bytes(16))
        body = b''.join(sets)
        return body

    def picture_descriptor(self, duration):
        w, h = self.c.get('size', [64, 32])
        width = u32(w)[4 - self.c.get('stored_width_bytes', 4):]
        items = [(0x3c0a, uid('picture')), (0x3006, u32(2)), (0x3001, rational(*self.rate)), (0x3002, u64(duration)),
                 (0x3004, CONTAINERS[self.kind]), (0x320c, b'\x00'), (0x3203, width), (0x3202, u32(h)),
                 (0x320e, rational(16, 9))]
        if 'sampled' in self.c:
            items += [(0x3205, u32(self.c['sampled'][0])), (0x3204, u32(self.c['sampled'][1]))]
        if 'display' in self.c:
            items += [(0x3209, u32(self.c['display'][0])), (0x3208, u32(self.c['display'][1]))]
        if self.c.get('component_depth', 10):
            items.append((0x3301, u32(self.c.get('component_depth', 10))))
        if self.scheme == 'new':
            items.append((0x800a, batch([uid('extsub')])))
        if self.kind == 'kovaraw':
            items.append((0x8001, self.c.get('bayer', 'RGGB').encode('latin-1')))
            return local_set(KOVARAW_DESCRIPTOR, items)
        if self.kind == 'mpeg':
            return local_set(MPEG_DESCRIPTOR, items + [(0x3302, u32(2)), (0x3308, u32(1)), (0x3201, MPEG2_CODING)])
        items += [(0x3302, u32(2)), (0x3308, u32(1)), (0x3201, PRORES_CODING[:14] + bytes([self.c.get('prores_variant', 3), 0])),
                  (0x3210, LABELS[self.c.get('transfer', 'bt709_transfer')]),
                  (0x321a, LABELS[self.c.get('equations', 'equations_709')]), (0x3219, LABELS[self.c.get('primaries', 'primaries_709')])]
        return local_set(CDCI, items)

    def primer(self):
        entries = sorted(ITEMS.items())
        return klv(PRIMER, batch([struct.pack('>H', t) + ul(u) for t, u in entries], 18))

    # Index.
    def delta_entries(self, sys_size, stride, slice_offset):
        # Constant-size packages have one slice: their deltas count from the
        # package start; otherwise the sound starts slice 1.
        base, slice_number = (slice_offset, 0) if self.cbr else (0, 1)
        deltas = [(0, 0, 0), (0, 0, sys_size)]
        for c in range(self.channels):
            deltas.append((0, slice_number, base + c * stride))
        if self.data_item:
            deltas.append((0, slice_number, base + self.channels * stride))
        deltas += [(0, 1, 0)] * self.c.get('extra_deltas', 0)
        size = self.c.get('delta_element_size', 6)
        return batch([struct.pack('>bBI', *d).ljust(size, b'\0') for d in deltas], size)

    def segment(self, start, entries, deltas, count=None):
        items = [(0x3c0a, uid('seg%d' % start)), (0x3f0b, rational(*self.rate)), (0x3f0c, u64(start)),
                 (0x3f0d, u64(len(entries) if count is None else count)), (0x3f05, u32(self.eubc if self.cbr else 0)),
                 (0x3f06, u32(2)), (0x3f07, u32(1)), (0x3f08, b'\x01'), (0x3f09, deltas)]
        if not self.cbr:
            items.append((0x3f0a, batch([struct.pack('>bbBQI', 0, 0, 0x80, so, sl) for so, sl in entries], 15)))
        return local_set(INDEX_SEGMENT, items)

    def partition_pack(self, kind, status, this, previous, footer, hbc, ibc, index_sid, body_sid, body_offset=0):
        labels = self.essence_containers()
        value = (struct.pack('>HHIQQQQQIQI', 1, 3, self.kag, this, previous, footer, hbc, ibc, index_sid, body_offset,
                             body_sid) +
                 OP1A + batch(labels))
        key = ul(PARTITION.format(kind=kind, status=status))
        return klv(key, value, 'short')

    def build(self):
        out = bytearray(b'\x00' * self.run_in)
        finished = not self.unfinished
        duration = self.frames if finished else 0xffffffffffffffff
        # Plan the essence first: content packages at positions relative to the essence.
        frames = []
        for k in range(self.frames):
            cp, pic, sl, sounds = self.content_package(k, 0)
            frames.append((cp, pic, sl, sounds))
        self.eubc = len(frames[0][0]) if frames else 0
        sys_size = frames[0][1] if frames else 0
        stride = (frames[0][3][1] - frames[0][3][0]) if self.channels > 1 else 0
        if self.cbr and len(set(len(f[0]) for f in frames)) != 1:
            raise SystemExit('CBR clip needs equal content packages')
        deltas = self.delta_entries(sys_size, stride, frames[0][2] if frames else 0)

        header_md = self.primer() + self.header_metadata(duration)
        header_status = 0x04 if finished else 0x01
        partitions = []  # (offset, kind) of every partition after the header

        def pad(data, position):
            return data + self.aligned_fill(position + len(data), self.kag)

        # Index segments over all frames (per index duration).
        def segments_for(stream_offsets):
            segs = []
            for s in range(0, len(stream_offsets), self.index_duration):
                segs.append(self.segment(s, stream_offsets[s:s + self.index_duration], deltas))
            return segs

        stream, offsets = 0, []
        for cp, pic, sl, sounds in frames:
            offsets.append((stream, sl))
            stream += len(cp)
        if self.c.get('index_duration_zero'):
            all_segments = [self.segment(0, offsets, deltas, 0)]
        else:
            all_segments = segments_for(offsets)

        header_pack_len = len(self.partition_pack(2, header_status, 0, 0, 0, 0, 0, 0, 0))
        header_pack_fill = self.aligned_fill(self.run_in + header_pack_len, self.kag)
        metadata_start = self.run_in + header_pack_len + len(header_pack_fill)
        header_body = pad(header_md, metadata_start)
        hbc = len(header_body)
        header_index = b''
        if self.placement == 'header':
            header_index = pad(b''.join(all_segments), metadata_start + hbc)
        # Body partitions.
        body = bytearray()
        position = metadata_start + hbc + len(header_index)
        groups = [list(range(self.frames))]
        if self.placement == 'per_body':
            groups = [list(range(s, min(s + self.per_partition, self.frames)))
                      for s in range(0, self.frames, self.per_partition)]
        previous = self.run_in
        cut_after = self.c.get('cut_after_frames')
        manifest_frames = []
        for gi, group in enumerate(groups):
            segs = b''
            if self.placement == 'first_body' and gi == 0:
                segs = b''.join(all_segments)
            if self.placement == 'per_body' and gi > 0:
                segs = all_segments[gi - 1]
            pack = self.partition_pack(3, 0x04 if finished else 0x01, position, previous, 0, 0, 0, 0, 1)
            pack_fill = self.aligned_fill(position + len(pack), self.kag)
            index_bytes = pad(segs, position + len(pack) + len(pack_fill)) if segs else b''
            if self.placement == 'per_body' and gi > 0:
                # Every body partition after the first has the same index area.
                want = self.per_partition_index_size(deltas)
                index_bytes = segs + fill_exact(want - len(segs))
            pack = self.partition_pack(3, 0x04 if finished else 0x01, position, previous, 0, 0, len(index_bytes),
                                       2 if index_bytes else 0, 1, offsets[group[0]][0] if group else 0)
            partitions.append(position)
            previous = position
            part = bytearray(pack + pack_fill + index_bytes)
            for k in group:
                cp, pic, sl, sounds = frames[k]
                cp_offset = position + len(part)
                manifest_frames.append((k, cp_offset, pic, sl, sounds, cp))
                part += cp
            body += part
            position += len(part)
        end_of_essence = position
        footer_offset = None
        tail = bytearray()
        if finished:
            if self.placement == 'per_body' and groups and len(groups) >= 1:
                segs = all_segments[len(groups) - 1]
                pack = self.partition_pack(3, 0x04, position, previous, 0, 0, 0, 0, 0)
                want = self.per_partition_index_size(deltas)
                index_bytes = segs + fill_exact(want - len(segs))
                pack = self.partition_pack(3, 0x04, position, previous, 0, 0, len(index_bytes), 2, 0)
                pack_fill = self.aligned_fill(position + len(pack), self.kag)
                partitions.append(position)
                previous = position
                tail += pack + pack_fill + index_bytes
                position += len(pack) + len(pack_fill) + len(index_bytes)
            footer_offset = position
            footer_md = b''
            if self.footer_metadata:
                footer_md = pad(self.primer() + self.header_metadata(duration), 0)
            footer_index = b''
            if self.placement == 'footer':
                footer_index = pad(b''.join(all_segments), 0)
            pack = self.partition_pack(4, 0x04, footer_offset, previous, footer_offset, len(footer_md),
                                       len(footer_index), 2 if footer_index else 0, 0)
            pack_fill = self.aligned_fill(footer_offset + len(pack), self.kag)
            if self.footer_metadata:
                footer_md = pad(self.primer() + self.header_metadata(duration), footer_offset + len(pack) + len(pack_fill))
                pack = self.partition_pack(4, 0x04, footer_offset, previous, footer_offset, len(footer_md),
                                           len(footer_index), 2 if footer_index else 0, 0)
            if footer_index:
                footer_index = pad(b''.join(all_segments), footer_offset + len(pack) + len(pack_fill) + len(footer_md))
                pack = self.partition_pack(4, 0x04, footer_offset, previous, footer_offset, len(footer_md),
                                           len(footer_index), 2, 0)
            tail += pack + pack_fill + footer_md + footer_index
            entries = [(0, self.run_in)] + [(1, p) for p in partitions] + [(0, footer_offset)]
            rip_value = b''.join(struct.pack('>IQ', s, o) for s, o in entries)
            overall = 16 + 4 + len(rip_value) + 4
            tail += RIP + ber4(len(rip_value) + 4) + rip_value + u32(overall)
        header_ibc = len(header_index)
        pack = self.partition_pack(2, header_status, 0, 0, footer_offset or 0, hbc, header_ibc,
                                   2 if header_ibc else 0, 0)
        out += pack + header_pack_fill + header_body + header_index + body + tail
        for k, cp_offset, pic, sl, sounds, cp in manifest_frames:
            value = cp_offset + pic + 20
            self.manifest.append('frame %d %d %d %d' % (k, cp_offset, value, len(self.picture(k))))
            for c, at in enumerate(sounds):
                self.manifest.append('audio %d %d %d %d' % (k, c, cp_offset + at, len(self.sound(k, c))))
        self.manifest[:0] = ['duration %d' % self.frames, 'start_timecode %d' % self.start_timecode,
                             'umid %s' % self.umid.hex(), 'end_of_essence %d' % end_of_essence,
                             'file_size %d' % len(out)]
        if cut_after is not None:
            # A copy cut inside the frame after the last whole one.
            k, cp_offset, pic, sl, sounds, cp = manifest_frames[cut_after]
            out = out[:cp_offset + len(cp) // 2]
            self.manifest.append('cut_after_frames %d' % cut_after)
            self.manifest.append('cut_size %d' % len(out))
        return bytes(out)

    def aligned_fill(self, position, kag):
        """KAG alignment counts from the header partition, after the run-in."""
        return fill_to(position - self.run_in, kag)

    def per_partition_index_size(self, deltas):
        segment = self.segment(0, [(0, 0)] * self.index_duration, deltas)
        size = len(segment) + 20
        size += (-(size)) % max(self.kag, 1)
        return size


def prores_stream(path):
    """The frames of a raw ProRes stream (ffmpeg's -f rawvideo), each led by its size word."""
    data = open(path, 'rb').read()
    frames, at = [], 0
    while at + 8 <= len(data):
        size = struct.unpack('>I', data[at:at + 4])[0]
        if size < 8:
            raise SystemExit('broken ProRes stream at byte %d' % at)
        frames.append(data[at:at + size])
        at += size
    return frames


def fill_exact(n):
    if n == 0:
        return b''
    if n < 20:
        raise SystemExit('fill of %d bytes cannot be written' % n)
    return FILL + ber4(n - 20) + bytes(n - 20)


def main():
    config = json.load(open(sys.argv[1]))
    clip = Clip(config)
    data = clip.build()
    with open(sys.argv[2], 'wb') as f:
        f.write(data)
    with open(sys.argv[3], 'w') as f:
        f.write('\n'.join(clip.manifest) + '\n')


if __name__ == '__main__':
    main()
