#!/usr/bin/env python3
"""A camera MXF clip whose track metadata carry a KLF2 look-LUT set and the
RDD 18 ASC CDL values, written with the test tree's MXF generator.

usage: lookmeta_mxf.py OUT.mxf LUT.bin [options as key=value]
  cdl=s,s,s,o,o,o,p,p,p,sat   ten values stored as big-endian halves
  kind=N        the LUT kind byte (1 = look LUT)
  colour=N      last byte of the colour-space label (1..8; others unknown)
  lut_bytes=N   how many LUT data bytes the external set holds
  no_cdl=1      no ASC CDL item in the camera track
  no_lut=1      no look-LUT set
  extra_set=1   a set of another kind before the look-LUT set
LUT.bin receives the LUT data written, for the test to compare.
"""
import os
import random
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'clips', 'mxfgen'))
import mxfgen  # noqa: E402

LOOK_SET = '06.0e.2b.34.02.53.01.0d.0e.17.01.01.05.01.01.01'
KIND = '06.0e.2b.34.01.01.01.0d.0e.17.01.01.05.01.01.02'
REFERENCE = '06.0e.2b.34.01.01.01.0d.0e.17.06.04.01.01.03.01'
EXTREF_SET = '06.0e.2b.34.02.05.01.0d.0e.17.01.03.05.01.01.02'
VERSION = '06.0e.2b.34.01.01.01.0d.0e.17.01.01.05.01.01.0b'
REQUIRED = '06.0e.2b.34.01.01.01.0d.0e.17.01.01.05.01.01.06'
COLOUR = '06.0e.2b.34.01.01.01.0d.0e.17.01.01.05.01.01.05'
ASC_CDL = '06.0e.2b.34.01.01.01.0e.04.20.01.03.02.08.00.00'
TAGS = {LOOK_SET: 0x8301, KIND: 0x8302, REFERENCE: 0x8303, VERSION: 0x8304, REQUIRED: 0x8305, COLOUR: 0x8306,
        ASC_CDL: 0x8307}
LUT_SIZE = 215622


def main():
    out, lut_path = sys.argv[1], sys.argv[2]
    opts = dict(a.split('=', 1) for a in sys.argv[3:])
    for ul_text, tag in TAGS.items():
        mxfgen.ITEMS[tag] = ul_text
    item = mxfgen.item
    reference = bytes(range(0x40, 0x50))
    rng = random.Random(11)
    lut = bytes(rng.randrange(256) for _ in range(int(opts.get('lut_bytes', LUT_SIZE))))
    open(lut_path, 'wb').write(lut)

    label = mxfgen.ul('06.0e.2b.34.04.01.01.0d.0e.17.04.01.05.01.01.%02x' % int(opts.get('colour', 1)))
    look = item(TAGS[LOOK_SET], item(TAGS[KIND], bytes([int(opts.get('kind', 1))])) + item(TAGS[REFERENCE], reference) +
                item(TAGS[VERSION], struct.pack('>HH', 3, 7)) + item(TAGS[REQUIRED], b'\x01') +
                item(TAGS[COLOUR], label))
    other = item(TAGS[LOOK_SET], item(TAGS[KIND], b'\x02') + item(TAGS[REFERENCE], bytes(16)))
    user = (other if opts.get('extra_set') else b'') + (b'' if opts.get('no_lut') else look)
    cdl = [float(v) for v in opts.get('cdl', '1,1,1,0,0,0,1,1,1,1').split(',')]
    halves = struct.pack('>II', 10, 2) + struct.pack('>10e', *cdl)
    camera = b'' if opts.get('no_cdl') else item(TAGS[ASC_CDL], halves)
    camera += item(0x3c0a, bytes(16))

    plain = mxfgen.local_set

    def local_set(key, items, width=2):
        if key == mxfgen.RDD18_SUBDESCRIPTOR:
            items = [(t, camera if t == 0x800b else user if t == 0x800d else v) for t, v in items]
        return plain(key, items, width)

    mxfgen.local_set = local_set
    header_metadata = mxfgen.Clip.header_metadata

    def with_lut_data(self, duration, generation_sets=True):
        return (header_metadata(self, duration, generation_sets) +
                mxfgen.klv(mxfgen.ul(EXTREF_SET), reference + lut))

    mxfgen.Clip.header_metadata = with_lut_data
    clip = mxfgen.Clip({'frames': 2, 'channels': 0, 'scheme': 'new'})
    open(out, 'wb').write(clip.build())


if __name__ == '__main__':
    main()
