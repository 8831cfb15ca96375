#!/usr/bin/env python3
"""Writes raw camera headers built with struct and, in container.json, the
container members each must decode to, computed here: rates with fractions,
the capture date with datetime, identifiers with uuid, floats rounded to
single precision as the container holds them.

Usage: container_headers.py FOLDER

Numbers are stored least significant byte first; every byte a header does
not set is 0xFF (unset). A member given as null must stay unset.
"""
import datetime
import fractions
import json
import math
import os
import struct
import sys
import uuid


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


class Header:
    def __init__(self):
        self.b = bytearray(b'\xff' * 4096)

    def u8(self, off, v):
        self.b[off] = v

    def u16(self, off, v):
        struct.pack_into('<H', self.b, off, v)

    def u32(self, off, v):
        struct.pack_into('<I', self.b, off, v & 0xFFFFFFFF)

    def f(self, off, *vs):
        for i, v in enumerate(vs):
            struct.pack_into('<f', self.b, off + 4 * i, v)

    def text(self, off, width, s):
        raw = s.encode()
        self.b[off:off + width] = raw + b'\0' * (width - len(raw))

    def raw(self, off, data):
        self.b[off:off + len(data)] = data


def bcd(n, digits):
    return int(str(n).zfill(digits), 16)


def rational(fr):
    return [fr.numerator, fr.denominator]


def full():
    """A VESTA Tiko recording with nearly every decoded field set."""
    h = Header()
    e = {}
    h.u32(20, 3424)
    h.u32(24, 2202)
    e['dataWindow'] = e['displayWindow'] = [0, 0, 3423, 2201]
    h.u32(88, 3)
    e['ColorVersion'] = 3
    h.u32(92, 5600)
    e['wbKelvin'] = 5600
    h.f(96, -3.7)
    e['WbTintCc'] = -3
    h.f(100, 1.5, 1.0, 2.25)
    e['WbFactor'] = [1.5, 1.0, 2.25]
    h.u32(116, 800)
    e['ISOSpeed'] = 800
    matrix = [1.1, -0.1, 0.0, 0.01, -0.2, 1.3, -0.1, 0.02, 0.0, -0.3, 1.3, 0.03]
    h.f(128, *matrix)
    names = ['RFromR', 'RFromG', 'RFromB', 'ROffset', 'GFromR', 'GFromG', 'GFromB', 'GOffset',
             'BFromR', 'BFromG', 'BFromB', 'BOffset']
    for n, v in zip(names, matrix):
        e['Matrix' + n] = f32(v)
    h.u32(188, 2)
    e['ColorGamma'] = 'NacreWGam'
    h.u32(192, 2)
    e['Sharpness'] = 2
    h.f(196, 1.3)
    e['videoPixelAspectRatio'] = f32(1.3)
    h.u32(200, 9)
    e['ImageOrient'] = 'H flip in camera and V flip by reader'
    h.text(204, 32, 'MyLook')
    e['LookFileName'] = 'MyLook'
    h.u32(236, 2)
    e['LookLutMode'] = '3D Look LUT'
    h.u32(248, 0x03000000)
    e['LookLiveGrading'] = 'CDL+3DLUT Changed'
    h.f(252, 1.1)
    e['LookSaturation'] = f32(1.1)
    h.f(256, 1.0, 1.1, 1.2, 0.01, 0.02, 0.03, 0.9, 1.0, 1.1)
    e['LookCdlSlope'] = [1.0, f32(1.1), f32(1.2)]
    e['LookCdlOffset'] = [f32(0.01), f32(0.02), f32(0.03)]
    e['LookCdlPower'] = [f32(0.9), 1.0, f32(1.1)]
    h.f(292, 25.0, 26.0, 27.0)
    e['LookPrintLight'] = [25.0, 26.0, 27.0]
    h.u32(304, 3)
    e['LookCdlMode'] = 'CDL Nacre'
    h.u32(316, 0x47425247)
    e['BayerColorOrder'] = 'GBRG'
    h.u32(356, 4)
    h.u32(360, 7)
    e['HardwareVersion'] = 7
    h.u32(364, 1234)
    e['CreatorTool'] = '1234'
    h.u32(368, 4321)
    e['BodySerialNumber'] = '4321'
    h.u32(372, int.from_bytes(b'ABCD', 'big'))
    h.u32(376, ord('B'))
    e['cameraLabel'] = 'B'
    e['Make'] = 'KOVA'
    h.text(760, 20, 'VESTA Tiko')
    e['Model'] = 'VESTA Tiko'
    e['cameraIdentifier'] = 'KOVA-VESTA_Tiko-SN_ABCD'
    when = datetime.datetime(2019, 5, 4, 9, 7, 3)
    h.u32(380, bcd(when.year, 4) << 16 | bcd(when.month, 2) << 8 | bcd(when.day, 2))
    h.u32(384, bcd(when.hour, 2) << 24 | bcd(when.minute, 2) << 16 | bcd(when.second, 2) << 8 | 0x12)
    e['capDate'] = when.strftime('%Y:%m:%d %H:%M:%S')
    h.raw(388, bytes([0x30, 0x05, 0, 0, 0x00, 0x01, 0, 0]))
    dst = datetime.timedelta(hours=1)
    e['utcOffset'] = (datetime.timedelta(hours=5, minutes=30) + dst).total_seconds()
    e['Dst'] = dst.total_seconds()
    h.u32(396, 20833)
    e['ExposureTime'] = f32(20833 / 1e6)
    h.u32(400, 172800)
    e['shutterAngle'] = 172.8
    h.u32(416, 23976)
    e['videoCaptureRate'] = rational(fractions.Fraction(24000, 1001))
    h.u32(420, 25000)
    e['videoFrameRate'] = rational(fractions.Fraction(25))
    e['timecodeRate'] = 25
    words = [0x01020304, 12345, 0x80000000 | 23976, 0]
    for i, w in enumerate(words):
        h.u32(424 + 4 * i, w)
    e['timecode'] = words
    e['imageCounter'] = 12345
    e['TimeBase'] = f32(23.976)
    h.u32(616, 0x89ABCDEF)
    h.u32(620, 0x01234567)
    e['storageSerialNumber'] = '0123456789ABCDEF'
    umid = bytes(range(0x10, 0x30))
    h.raw(636, umid)
    e['SmpteUuid'] = umid.hex().upper()
    h.text(676, 32, 'Codex Digital;1234;5.SIM2.0')
    e.update(recorderMake='Codex Digital', recorderSerialNumber='1234', recorderFirmwareVersion='5.SIM2.0',
             recorderModel='SIM2')
    h.u32(708, 3)
    e['Variframe'] = True
    e['MirrorShutterOn'] = None
    clip_id = uuid.UUID('00112233-4455-6677-8899-aabbccddeeff')
    h.raw(720, clip_id.bytes)
    e['KovaUuid'] = str(clip_id).upper()
    h.text(736, 24, 'SUP_5.2')
    e['SupVersion'] = 'SUP_5.2'
    h.u16(780, 5)
    h.u16(782, 2)
    e['Product'] = 5
    e['SubProduct'] = 2
    h.u32(880, 200)
    h.u32(884, 1)
    h.u32(888, 2500)
    e['UnitPref'] = 'Metric'
    e['SubjectDistance'] = f32(2.5)
    h.u32(892, 35000)
    e['FocalLength'] = 35.0
    h.u32(896, 98765)
    e['LensSerialNumber'] = '98765'
    h.u32(900, 2800)
    e['LensLinearIris'] = f32(2.8)
    e['aperture'] = f32(2 ** ((f32(2.8) - 1) * 0.5))
    h.u16(904, 3)
    h.u16(906, 1200)
    e['NdFilterType'] = 'ND 1.2 Rev A'
    e['NdFilterDensity'] = f32(1.2)
    h.text(920, 32, 'Cooke  Prime\t32')
    e['lensType'] = 'Cooke  Prime\t32'
    e['LensMake'] = 'Cooke'
    e['LensModel'] = 'Prime 32'
    encoders = {952: 100, 954: 200, 956: 300, 958: 400, 960: 500, 962: 600, 964: 10, 966: 1000, 968: 20,
                970: 2000, 972: 30, 974: 3000, 976: 11, 978: 1100, 980: 21, 982: 2100, 984: 31, 986: 3100}
    for off, v in encoders.items():
        h.u16(off, v)
    e.update(PevEncFocusRaw=100, PevEncFocusMin=10, PevEncFocusMax=1000, PevEncZoomRaw=300, PevEncZoomMin=20,
             PevEncZoomMax=2000, PevEncIrisRaw=500, PevEncIrisMin=30, PevEncIrisMax=3000, ZunEncFocusRaw=200,
             ZunEncFocusMin=11, ZunEncFocusMax=1100, ZunEncZoomRaw=400, ZunEncZoomMin=21, ZunEncZoomMax=2100,
             ZunEncIrisRaw=600, ZunEncIrisMin=31, ZunEncIrisMax=3100)
    h.raw(988, bytes([1, 5, 0, 7]))
    e.update(PevLagType='CONSTANT', PevLagValue=5, EncLagTypeRaw='NONE', EncLagValueRaw=7)
    h.u32(1084, 1)
    h.u32(1088, 481375000)
    h.u32(1092, 0)
    h.u32(1096, 115755000)
    e['latitude'] = f32(48.1375)
    e['longitude'] = f32(-11.5755)
    h.u32(1100, 100)
    h.u32(1104, -200)
    h.u32(1108, 300)
    e['cameraPosition'] = [100, -200, 300]
    h.u32(1112, 0xFFF6)
    h.u32(1116, 450)
    e['Pan'] = -1.0
    e['Tilt'] = 45.0
    e['Roll'] = None
    h.u32(1124, 1)
    e['MasterSlave'] = 'MASTER'
    h.u32(1128, 1)
    e['EyeIndex'] = 'LEFT'
    h.u32(1132, int.from_bytes(b'WXYZ', 'big'))
    e['MulticamPartner'] = 'WXYZ'
    h.u32(1268, 1)
    e['circleTake'] = True
    h.text(1272, 8, 'A001')
    e['reelName'] = 'A001'
    h.text(1280, 16, '12A')
    e['sceneName'] = '12A'
    h.text(1296, 8, '3')
    e['takeName'] = '3'
    h.text(1304, 32, 'Dora')
    h.text(1336, 32, 'Carl')
    h.text(1368, 32, 'Prod')
    h.text(1400, 32, 'Co')
    e.update(director='Dora', cinematographer='Carl', production='Prod', company='Co', owner='Prod', creator='Carl')
    comment = 'Operator: unit 2 ;Location:Set 4;UserInfo1:x;;Location: Set 5 '
    h.text(1432, 256, comment)
    e.update(comment=comment, CameraOperator='unit 2', location='Set 5', UserInfo1='x', UserInfo2=None)
    h.text(1688, 24, 'NONE')
    e['cameraClipName'] = 'None'
    h.text(1868, 32, 'S01')
    e['SoundRollName'] = 'S01'
    lines = []
    h.text(2128, 32, 'lines.xml')
    h.text(2160, 32, 'other.xml')

    def record(off, kind, name, geometry):
        h.u32(off, kind)
        h.text(off + 4, 32, name)
        for i, v in enumerate(geometry):
            h.u16(off + 36 + 2 * i, v)

    record(2192, 1, '1A', [10, 20, 3000, 2000, 1, 2])
    lines.append({'number': 1, 'name': '1A', 'values': [10, 20, 3000, 2000, 1, 2]})
    record(2240, 3, '1B', [10, 20, 30, 40, 50, 60])
    lines.append({'number': None, 'name': None, 'values': None})
    lines.append({'number': None, 'name': None, 'values': None})
    record(2336, 2, '2A', [1, 2, 3, 4, 5, 0xFFFF])
    lines.append({'number': None, 'name': '2A', 'values': None})
    lines += [{'number': None, 'name': None, 'values': None}] * 2
    e['frameLines'] = {'files': ['lines.xml', 'other.xml'], 'lines': lines}
    h.u32(2516, 3)
    h.u32(2520, 1)
    h.f(2524, 0.5)
    h.u32(2528, 1)
    e.update(NoiseReductionMode='KNR-3', NoiseReductionStrength=0.5, NoiseReductionApplied=True)
    e.update(rotationAngle=0, lineOrder=0, originalImageFlag=1)
    return h, e


def derived():
    """An older VESTA that stores no model text: the model follows from the
    camera type and serial number; only the target colour space is set."""
    h = Header()
    h.u32(188, 0)
    h.u32(200, 0)
    h.u32(356, 2)
    h.u32(368, 6950)
    h.u32(372, int.from_bytes(b'Q7\0Z', 'big'))
    e = {'Model': 'Vesta QJ N', 'cameraIdentifier': 'KOVA-Vesta_QJ_N-SN_Q7', 'BodySerialNumber': '6950',
         'ColorGamma': 'REC-709', 'ImageOrient': 'No flip'}
    # Unset words set nothing.
    for member in ('CreatorTool', 'cameraLabel', 'capDate', 'utcOffset', 'videoCaptureRate', 'videoFrameRate',
                   'dataWindow', 'displayWindow', 'ExposureTime', 'FocalLength', 'SubjectDistance', 'UnitPref',
                   'ISOSpeed', 'latitude', 'longitude', 'lensType', 'LensSerialNumber', 'timecode', 'timecodeRate',
                   'KovaUuid', 'wbKelvin', 'WbTintCc', 'WbFactor', 'Sharpness', 'HardwareVersion', 'shutterAngle',
                   'SmpteUuid', 'Variframe', 'Product', 'SubProduct', 'LookFileName', 'BayerColorOrder',
                   'PevLagType', 'EncLagTypeRaw', 'Pan', 'MasterSlave', 'EyeIndex', 'circleTake',
                   'NoiseReductionMode', 'NoiseReductionApplied', 'cameraPosition', 'MatrixRFromR', 'ColorVersion',
                   'storageSerialNumber', 'owner', 'creator', 'comment', 'recorderMake', 'reelName'):
        e[member] = None
    return h, e


def dms(degrees):
    """A coordinate as XMP stores it: whole degrees, minutes and rounded
    seconds."""
    value = abs(degrees)
    d = math.floor(value)
    m = math.floor((value - d) * 60)
    s = round((value - d - m / 60) * 3600)
    return math.copysign(d + m / 60 + s / 3600, degrees)


def exiftool_listing(e):
    """What exiftool -X -n lists for the full header's container with the
    camera's wide-gamut primaries: texts exactly, numbers as lists."""
    when = datetime.datetime.strptime(e['capDate'], '%Y:%m:%d %H:%M:%S').replace(
        tzinfo=datetime.timezone(datetime.timedelta(seconds=e['utcOffset'])))
    offset = when.strftime('%z')
    kwg = [0.684, 0.313, 0.221, 0.848, 0.0861, -0.102]
    return {
        'xmp:CreateDate': when.strftime('%Y:%m:%d %H:%M:%S') + offset[:3] + ':' + offset[3:],
        'xmpDM:VideoFrameRate': [float(fractions.Fraction(*e['videoFrameRate']))],
        'xmpDM:VideoCaptureRate': [float(fractions.Fraction(*e['videoCaptureRate']))],
        'tiff:PrimaryChromaticities': [f32(v) for v in kwg],
        'tiff:WhitePoint': [f32(0.3127), f32(0.329)],
        'exif:GPSLatitude': [dms(e['latitude'])],
        'exif:GPSLongitude': [dms(e['longitude'])],
        'kxm:KovaUuid': str(uuid.UUID(e['KovaUuid'])).upper(),
        'tiff:Model': e['Model'],
        'exifEX:SerialNumber': e['BodySerialNumber'],
        'xmpDM:StorageSerialNumber': e['storageSerialNumber'],
    }


def main():
    folder = sys.argv[1]
    cases = {}
    for name, make in (('full', full), ('derived', derived)):
        header, expected = make()
        if name == 'full':
            cases['xmp'] = exiftool_listing(expected)
        with open(os.path.join(folder, name + '.header'), 'wb') as out:
            out.write(header.b)
        cases[name] = expected
    with open(os.path.join(folder, 'container.json'), 'w') as out:
        json.dump(cases, out, indent=1)


main()
