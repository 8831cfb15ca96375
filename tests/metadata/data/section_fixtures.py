#!/usr/bin/env python3
"""Writes raw camera headers built with struct from the header's field tables
and, in sections.json, the rows each must convert to: every group's row names
in order, and chosen values (with their "Hex" texts where given; value_hex is
the value with hex output on where it differs).

Usage: section_fixtures.py FOLDER

Numbers are stored least significant byte first. Dates and UUIDs are checked
against Python's datetime and uuid.
"""
import datetime
import json
import os
import struct
import sys
import uuid

TC = ['', ' Drop Frame', ' Time Base', ' Frame Count', ' User Info']


def tc(base):
    return [base + s for s in TC]


def frame_line(base):
    return [base + s for s in (' Type', ' Name', ' Left', ' Top', ' Width', ' Height', ' H Hint', ' V Hint')]


def rect(base):
    return [base + s for s in (' Width', ' Height', ' Top', ' Left')]


def triple(base):
    return [base + s for s in (' R', ' G', ' B')]


NAMES = {
    'Clip Information': ['Valid ClipInformation', 'Reel', 'Scene', 'Take', 'Director', 'Cinematographer',
                         'Production', 'Circle Take', 'Production Company', 'Location', 'Operator',
                         'User Info 1', 'User Info 2', 'Camera Clip Name'],
    'Camera Device Information': [
        'Valid CameraDeviceInformation', 'Camera Revision', 'Camera Family', 'Camera Type ID',
        'Camera Serial Number', 'Camera ID', 'Camera Index', 'Camera SUP Version', 'Camera SUP Name',
        'Camera Model', 'Camera Product', 'Camera SubProduct', 'System Image Creation Date',
        'System Image Creation Time', 'System Image Timezone Offset', 'System Image Timezone DST',
        'Exposure Time', 'Shutter Angle', 'Mirror Shutter Running', 'Sensor FPS', 'Project FPS']
    + sum((tc(b) for b in ('Master TC', 'Ext LTC', 'Ext VITC', 'Free Run Time of Day TC', 'Free Run User TC',
                            'Edge Code TC', 'Clip Code TC', 'Rec Run TC')), [])
    + ['Storage Media Serial Number', 'SMPTE UMID', 'Recorder Type', 'Vari', 'Exposure Phase',
       'Subsecond Frame Count', 'UUID'],
    'Image Data Information': ['Valid ImageDataInformation', 'Image Width', 'Image Height', 'RAW Data Type',
                               'RAW Data Space'] + rect('Active Image') + rect('Full Image')
    + ['Image Data Offset', 'Image Data Size', 'Sensor Readout Offset Horizontal',
       'Sensor Readout Offset Vertical'],
    'Image Content Information': [
        'Valid ImageContentInformation', 'Color Processing Version', 'White Balance', 'White Balance CC',
        'WB Factor R', 'WB Factor G', 'WB Factor B', 'WB Applied In Camera', 'Exposure Index ASA', 'Black Level',
        'White Level', 'Color Matrix Desaturation Gain', 'Color Matrix Desaturation Offset',
        'Highlight Desaturation', 'Target Color Space', 'Sharpness', 'Lens Squeeze', 'Image Orientation', 'Look',
        'Look Burned In', 'Look LUT Mode', 'Look LUT Offset', 'Look LUT Size', 'LIVE', 'CDL Saturation']
    + triple('CDL Slope') + triple('CDL Offset') + triple('CDL Power') + triple('Printer Lights')
    + ['CDL Mode', 'Color Order', 'Colorimetric Data Set', 'Colorimetric Data Offset', 'Colorimetric Data Size',
       'Colorimetric Data CRC'],
    'Lens Information': [
        'Valid LensDataInformation', 'Lens Model', 'Lens Serial Number', 'Lens Distance Unit',
        'Lens Focus Distance', 'Lens Focal Length', 'Lens Iris']
    + [f'RawEncoder{k} Raw{m}' for k in ('Focus', 'Focal', 'Iris') for m in ('Lds', 'Motor')]
    + [f'EncoderLim{k}{m}{e}' for k in ('Focus', 'Focal', 'Iris') for m in ('Lds', 'Motor') for e in ('Min', 'Max')]
    + ['Lds Lag Type', 'Lds Lag Value', 'RawEncoderLagType', 'RawEncoderLagValue', 'Lens Linear Iris',
       'ND Filter Type', 'ND Filter Density', 'UV Filter', 'IR Filter', 'IR BlackFilter', 'EF Lens IS active'],
    'VFX Information': ['Valid VfxInformation', 'GPS Latitude', 'GPS Longitude', 'Camera X', 'Camera Y', 'Camera Z',
                        'Camera Pan', 'Camera Tilt', 'Camera Roll', 'Master Slave Setup Info', '3D Eye Info'],
    'Sound Information': ['Valid SoundInformation'] + tc('Sound TC')
    + ['Sound File Name', 'Sound Roll', 'Audio Scene Name', 'Audio Take Name', 'Audio Info', 'Audio Data Offset',
       'Audio Data Size'],
    'Camera Information': ['Valid CameraInformation', 'Sensor Temp', 'Alog Fpga Temp', 'Apic Fpga Temp',
                           'Acom Fpga Temp', 'Alog Board Temp', 'Apic Board Temp', 'Acom Board Temp', 'Main Voltage',
                           'OnBoard Voltage', 'User Pixel Masking', 'User Pixel Masking Data Offset',
                           'User Pixel Masking Data Size', 'Defect Correction Data',
                           'Defect Correction Data Offset', 'Defect Correction Data Size'],
    'Frame Line Information': ['Valid FramelineInformation', 'Frameline Version', 'Frame Line File 1',
                               'Frame Line File 2']
    + sum((frame_line('Frame Line ' + k) for k in ('1A', '1B', '1C', '2A', '2B', '2C')), []),
    'Noise Reduction Information': ['Valid NoiseReductionInformation', 'Noise Reduction Version',
                                    'Noise Reduction Mode', 'Noise Reduction Strength', 'Noise Reduction Applied'],
    'Root Information': ['Magic Number', 'Byte Order', 'Header Size', 'Version Number'],
}


def names(live_flags, partner=False):
    out = {k: list(v) for k, v in NAMES.items()}
    c = out['Image Content Information']
    c[c.index('LIVE')] = 'Look Live Grading Flags' if live_flags else 'Look LUT CRC Checksum'
    if partner:
        out['VFX Information'].append('Partner Camera ID')
    return out


def hexof(data):
    return '.'.join('%02X' % b for b in data)


cases = {}


def case(name, fill, writes, values, live_flags=True, partner=False):
    h = bytearray([fill]) * 4096
    for fmt, offset, *vals in writes:
        struct.pack_into('<' + fmt, h, offset, *vals)
    cases[name] = {'names': names(live_flags, partner), 'values': values}
    return h


def row(group, name, value, hex_text=None, unit=None, override=None):
    r = {'group': group, 'name': name, 'value': value}
    if hex_text is not None:
        r['hex'] = hex_text
    if unit is not None:
        r['unit'] = unit
    if override is not None:
        r['override'] = override
    return r


CD, LENS, IC, ID = 'Camera Device Information', 'Lens Information', 'Image Content Information', \
    'Image Data Information'
CLIP, VFX, SND, CAM = 'Clip Information', 'VFX Information', 'Sound Information', 'Camera Information'
FL, NR, ROOT = 'Frame Line Information', 'Noise Reduction Information', 'Root Information'


def main(folder):
    headers = {}
    headers['all_ff'] = case('all_ff', 0xFF, [], [
        row(ROOT, 'Magic Number', '--', 'FF.FF.FF.FF'), row(ROOT, 'Header Size', '--', unit='bytes'),
        row(CD, 'Valid CameraDeviceInformation', '--', 'FF.FF.FF.FF', unit='bytes'),
        row(CD, 'Camera Type ID', '--'), row(CD, 'Camera Product', '--'), row(CD, 'Camera SubProduct', '--'),
        row(CD, 'Mirror Shutter Running', 'N/A'), row(CD, 'System Image Timezone Offset', '--'),
        row(CD, 'System Image Timezone DST', '--'), row(CD, 'Exposure Phase', '--'), row(CD, 'UUID', '--'),
        row(CD, 'SMPTE UMID', '--'), row(CD, 'Storage Media Serial Number', '--', 'FF.FF.FF.FF FF.FF.FF.FF'),
        row(CD, 'Vari', 'Valid Image', '01.00.00.00'), row(CD, 'Master TC', '--', 'FF.FF.FF.FF'),
        row(CD, 'Master TC Drop Frame', '--', '01.00.00.00'), row(CD, 'Rec Run TC Time Base', '--', 'FF.FF.FF.7F'),
        row(LENS, 'Lens Focus Distance', '--', unit='--'), row(LENS, 'Lens Focal Length', '--', unit='mm'),
        row(LENS, 'Lens Iris', '--'), row(LENS, 'ND Filter Density', '--', 'FF.FF'), row(LENS, 'Lds Lag Type', '--', 'FF'),
        row(IC, 'Color Order', 'GRBG'), row(IC, 'Look', '--', hexof(b'\xff' * 32)), row(IC, 'Look Burned In', 'No'),
        row(IC, 'CDL Slope R', '--'), row(IC, 'Look Live Grading Flags', '--'),
        row(ID, 'Active Image Width', '--', 'FF.FF.FF.FF', override='px'),
        row(ID, 'Sensor Readout Offset Vertical', '--', 'FF.FF.FF.FF'),
        row(CLIP, 'Reel', '--', 'FF.' * 7 + 'FF'), row(CLIP, 'Location', '--'),
        row(SND, 'Sound TC', '--', 'FF.FF.FF.FF'), row(SND, 'Audio Data Offset', '--', unit='bytes'),
        row(CAM, 'Sensor Temp', '--', unit='degC'), row(CAM, 'User Pixel Masking', '--'),
        row(FL, 'Frame Line 1A Type', 'Inactive', 'FF.FF.FF.FF'), row(FL, 'Frame Line 2C V Hint', 'Full', 'FF.FF'),
        row(NR, 'Noise Reduction Mode', 'OFF'), row(NR, 'Noise Reduction Applied', 'OFF'),
        row(NR, 'Noise Reduction Strength', '--', 'FF.FF.FF.FF')])

    headers['all_00'] = case('all_00', 0x00, [], [
        row(LENS, 'Lens Model', '--'), row(LENS, 'Lens Iris', '--'), row(LENS, 'Lens Distance Unit', 'Inch'),
        row(LENS, 'Lens Focus Distance', '--'), row(LENS, 'Lens Focal Length', '0.000'),
        row(LENS, 'ND Filter Type', 'No Filter'), row(LENS, 'ND Filter Density', '--'), row(LENS, 'UV Filter', 'no'),
        row(LENS, 'EF Lens IS active', 'no'), row(IC, 'Look LUT CRC Checksum', '0'), row(IC, 'Color Order', '?'),
        row(IC, 'CDL Slope G', '0.000000'), row(IC, 'Target Color Space', 'REC-709'),
        row(CD, 'Camera SubProduct', ''), row(CD, 'Camera Index', '0'), row(CD, 'UUID', str(uuid.UUID(int=0))),
        row(CD, 'System Image Timezone Offset', 'UTC+00:00'), row(CD, 'Storage Media Serial Number', '?'),
        row(FL, 'Frame Line 1B H Hint', 'Invisible'), row(FL, 'Frame Line File 1', '--'),
        row(NR, 'Noise Reduction Strength', '0.000000'), row(CAM, 'Sensor Temp', '0'),
        row(CAM, 'User Pixel Masking', 'OFF'), row(VFX, 'GPS Latitude', '0.00000000 S'),
        row(VFX, 'Camera Pan', '0.000')], live_flags=False)

    date = datetime.date(2019, 5, 7)
    bcd = lambda n: (n // 10) << 4 | n % 10
    date_word = bcd(date.year // 100) << 24 | bcd(date.year % 100) << 16 | bcd(date.month) << 8 | bcd(date.day)
    u = uuid.UUID('12345678-9abc-def0-0fed-cba987654321')
    clip_text = b'Location: Stage 4;Operator: J. Smith;UserInfo1:abc;UserInfo2:  x '
    headers['typical'] = case('typical', 0xFF, [
        ('4s', 0, b'KOVA'), ('4B', 4, 0x12, 0x34, 0x56, 0x78), ('II', 8, 4096, 3),
        ('IIII', 16, 68, 4096, 2160, 66), ('IIII', 36, 0, 8, 4096, 0xFFFFFFFF), ('hh', 76, -2, 16),
        ('IIIf', 84, 268, 5, 5600, 5.0), ('fff', 100, 1.5, 1.0, 2.25), ('I', 188, 0x30323032), ('f', 196, 1.3),
        ('32s', 204, b'Abc'), ('I', 248, 6), ('fff', 256, 1.0, 1.0, 1.0), ('I', 320, 1),
        ('IIII', 356, 2, 7, 1234, 99), ('4s', 372, b'A\tB\x7f'), ('I', 376, 300), ('IIIII', 380, date_word, 0x12345607,
                                                                                     0x80000130, 0x0100, 20000),
        ('I', 400, 180000), ('I', 708, 3), ('f', 712, 0.25), ('16s', 720, u.bytes), ('I', 424, 0x23595924),
        ('I', 428, 0), ('I', 432, 0x80000000 | 30000), ('I', 436, 0x0A1B2C3D), ('II', 616, 0x34333231, 0),
        ('24s', 736, b'SUP_1'), ('20s', 760, 'Kamera\u00e9'.encode() + b'\xff\x01'), ('HH', 780, 4, 0x14),
        ('IIIII', 884, 1, 2500, 50000, 77, 4550), ('HH', 904, 2, 600), ('III', 908, 1, 2, 0), ('32s', 920, b'Zoom 24'),
        ('BB', 988, 7, 9), ('I', 992, 2),
        ('IIIIIII', 1084, 1, 525200000, 7, 134000000, 1500, 0xFFFFFFFF, 0), ('III', 1112, 905, 0xFFFFFC7C, 0x0000FFFF),
        ('III', 1124, 3, 1, 42),
        ('Ii8s', 1264, 552, 1, b'A001'), ('8s', 1296, b'TAKE0001'), ('256s', 1432, clip_text),
        ('I', 1816, 220), ('32s', 1868, b'R' * 32), ('I', 2000, 0),
        ('IIII', 2036, 84, 453, 0xFFFFFFF6, 12345678), ('I', 2068, 120), ('I', 2076, 0x101),
        ('II', 2120, 392, 2), ('i32sHHHHHH', 2192, 1, b'\x00x', 0, 0, 1920, 1080, 959, 1080),
        ('IIIfI', 2512, 52, 1, 1, 0.5, 1)], [
        row(ROOT, 'Magic Number', 'KOVA', '4B.4F.56.41'), row(ROOT, 'Byte Order', 'little endian', '12.34.56.78'),
        row(ID, 'RAW Data Type', '12 bit reverse'), row(ID, 'Active Image Left', '0'),
        row(ID, 'Active Image Height', '--', 'FF.FF.FF.FF', override='px'),
        row(ID, 'Sensor Readout Offset Horizontal', '-2', 'FE.FF.FF.FF'),
        row(ID, 'Sensor Readout Offset Vertical', '16'),
        row(IC, 'White Balance', '5600', unit='K'), row(IC, 'White Balance CC', '  5'),
        row(IC, 'WB Factor B', '2.250000'), row(IC, 'Target Color Space', 'REC-2020'),
        row(IC, 'Lens Squeeze', '1.300'), row(IC, 'Look', 'Abc'),
        row(IC, 'Look Live Grading Flags', '3DLUT+AUX Changed', '06.00.00.00'),
        row(IC, 'CDL Slope B', '1.000000'), row(IC, 'CDL Offset R', '--'),
        row(IC, 'Colorimetric Data Set', 'VESTA DORAVEN/QJ/QV STD'),
        row(CD, 'Camera Type ID', 'VESTA'), row(CD, 'Camera ID', '?B?A'), row(CD, 'Camera Index', '0x12c'),
        row(CD, 'Camera Product', 'Olvaro'), row(CD, 'Camera SubProduct', ' QJ Monochrome'),
        row(CD, 'Camera SUP Version', '1234'), row(CD, 'Camera Model', 'Kamera\u00e9??'),
        row(CD, 'System Image Creation Date', date.strftime('%Y/%m/%d')),
        dict(row(CD, 'System Image Creation Time', '12:34:56'), value_hex='12:34:56:07'), row(CD, 'System Image Timezone Offset', 'UTC-01:30'),
        row(CD, 'System Image Timezone DST', '+01:00'), row(CD, 'Exposure Time', '20.000 ms'),
        row(CD, 'Shutter Angle', '180.000', unit='degrees'), row(CD, 'Mirror Shutter Running', 'Yes'),
        row(CD, 'Vari', 'Valid Image', '01.00.00.00'),
        row(CD, 'Exposure Phase', '25.000000', unit='pct. frame duration'), row(CD, 'UUID', str(u).upper()),
        row(CD, 'Storage Media Serial Number', '1234', '31.32.33.34 00.00.00.00'),
        row(CD, 'Master TC', '23:59:59:24'), row(CD, 'Master TC Frame Count', '0'),
        row(CD, 'Master TC Drop Frame', 'yes', '01.00.00.00'), row(CD, 'Master TC Time Base', '30.000'),
        row(CD, 'Master TC User Info', '0A:1B:2C:3D'), row(CD, 'Ext LTC', '--'),
        row(LENS, 'Lens Focus Distance', '2.500', unit='Meter'), row(LENS, 'Lens Focal Length', '50.000'),
        row(LENS, 'Lens Iris', '2.8 + 6/10'), row(LENS, 'Lens Linear Iris', '4550'),
        row(LENS, 'ND Filter Type', 'ND 0.6 Rev A'), row(LENS, 'ND Filter Density', '0.6', '58.02'),
        row(LENS, 'IR Filter', '--'), row(LENS, 'Lds Lag Type', '7', '07'), row(LENS, 'EF Lens IS active', 'yes'),
        row(LENS, 'Lens Model', 'Zoom 24'),
        row(VFX, 'GPS Latitude', '52.52000000 N', 'North: 01.00.00.00 Latitude: ' + hexof(struct.pack('<I', 525200000))),
        row(VFX, 'GPS Longitude', '13.40000000 ??'), row(VFX, 'Camera X', '1.500', unit='m'),
        row(VFX, 'Camera Y', '--'), row(VFX, 'Camera Z', '0.000'), row(VFX, 'Camera Pan', '90.500'),
        row(VFX, 'Camera Tilt', '-90.000'), row(VFX, 'Camera Roll', '-0.100'),
        row(VFX, 'Master Slave Setup Info', 'unknown'), row(VFX, '3D Eye Info', 'left eye'),
        row(VFX, 'Partner Camera ID', '42'),
        row(CLIP, 'Reel', 'A001', '41.30.30.31.00.00.00.00'), row(CLIP, 'Take', 'TAKE0001'),
        row(CLIP, 'Circle Take', 'yes'), row(CLIP, 'Location', 'Stage 4', hexof(clip_text.ljust(256, b'\0'))),
        row(CLIP, 'Operator', 'J. Smith'), row(CLIP, 'User Info 1', 'abc'), row(CLIP, 'User Info 2', 'x'),
        row(SND, 'Sound Roll', 'R' * 32), row(SND, 'Audio Data Size', '0'),
        row(CAM, 'Sensor Temp', '45.3'), row(CAM, 'Alog Fpga Temp', '-1'), row(CAM, 'Apic Fpga Temp', '1.23457e+06'),
        row(CAM, 'Main Voltage', '12', unit='V'), row(CAM, 'User Pixel Masking', 'ON'),
        row(FL, 'Frame Line 1A Type', 'Master'), row(FL, 'Frame Line 1A Name', ''),
        row(FL, 'Frame Line 1A Width', '1920', '80.07'), row(FL, 'Frame Line 1A H Hint', 'Partial'),
        row(FL, 'Frame Line 1A V Hint', 'Full'), row(FL, 'Frame Line 1B Type', 'Inactive'),
        row(NR, 'Valid NoiseReductionInformation', '52', unit='bytes'), row(NR, 'Noise Reduction Mode', 'KNR-1'),
        row(NR, 'Noise Reduction Strength', '0.500000', '00.00.00.3F'), row(NR, 'Noise Reduction Applied', 'NORMAL'),
    ], partner=True)

    for name, data in headers.items():
        with open(os.path.join(folder, name + '.header'), 'wb') as f:
            f.write(bytes(data))
    with open(os.path.join(folder, 'sections.json'), 'w', encoding='utf-8') as f:
        json.dump(cases, f, ensure_ascii=False)


if __name__ == '__main__':
    main(sys.argv[1])
