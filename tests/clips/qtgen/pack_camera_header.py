#!/usr/bin/env python3
"""Packs the 4096-byte camera header of one QuickTime frame with struct, from
the clip's static keys and the frame's dynamic-metadata record, field by field
as the header layout lists them. Independent of the C++ builder: the tests
compare the two byte for byte.

Input (JSON file): {"keys": {name: hex of the value bytes}, "record": hex of
the 268-byte record (words in little-endian host order), "korin": bool,
"dynamic": bool, "drop": bool, "version": int, "lensKeys": [12 names]}.
Output: the header, written to the output path.
"""
import json
import re
import struct
import sys

C_SPACE = " \t\n\v\f\r"


def atoi(text):
    """C atoi: white space, a sign, digits."""
    m = re.match(r"[+-]?\d+", text.lstrip(C_SPACE))
    return int(m.group(0)) if m else 0


def strtoul0(text):
    """C strtoul with base 0, as an unsigned long of 64 bits."""
    s = text.lstrip(C_SPACE)
    sign = 1
    if s[:1] in ("+", "-"):
        sign = -1 if s[0] == "-" else 1
        s = s[1:]
    if re.match(r"0[xX][0-9a-fA-F]", s):
        value = int(re.match(r"[0-9a-fA-F]+", s[2:]).group(0), 16)
    elif s.startswith("0"):
        value = int(re.match(r"[0-7]*", s).group(0) or "0", 8)
    else:
        m = re.match(r"\d+", s)
        value = int(m.group(0)) if m else 0
    return (sign * value) % (1 << 64)


def atof(text):
    m = re.match(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", text.lstrip(C_SPACE))
    return float(m.group(0)) if m else 0.0


def printable(byte):
    return byte if 32 <= byte <= 127 else ord("?")


class Block:
    def __init__(self, size):
        self.b = bytearray(b"\xff" * size)

    def u32(self, off, value):
        struct.pack_into("<I", self.b, off, value % (1 << 32))

    def u16(self, off, value):
        struct.pack_into("<H", self.b, off, value % (1 << 16))

    def f32(self, off, value):
        struct.pack_into("<f", self.b, off, value)

    def raw(self, off, data):
        self.b[off:off + len(data)] = data

    def text(self, off, n, value):
        data = value.split(b"\0")[0][:n]
        self.raw(off, data + b"\0" * (n - len(data)))


def main(source, output):
    given = json.load(open(source))
    keys = {k: bytes.fromhex(v) for k, v in given["keys"].items()}
    txt = {k: v.decode("latin-1") for k, v in keys.items()}
    record = bytes.fromhex(given["record"])
    korin, dynamic, drop, version = given["korin"], given["dynamic"], given["drop"], given["version"]

    def word(off):
        return struct.unpack_from("<I", record, off)[0]

    header = bytearray(b"\xff" * 4096)

    # Clip section.
    clip = Block(552)
    for off, n, key in ((8, 8, "ReelName"), (16, 16, "SceneName"), (32, 8, "TakeName"),
                        (40, 32, "ProductionInfoDirector"), (72, 32, "ProductionInfoCinematographer"),
                        (104, 32, "ProductionInfoProduction"), (136, 32, "ProductionInfoCompany")):
        if "com.kova.camera." + key in keys:
            clip.text(off, n, keys["com.kova.camera." + key])
    joined = b""
    for label, key in (("Location", "Location"), ("Operator", "Operator"), ("UserInfo1", "User1"),
                       ("UserInfo2", "User2")):
        name = "com.kova.camera.ProductionInfo" + key
        if name in keys:
            joined += label.encode() + b":" + keys[name] + b"; "
    if joined:
        clip.text(168, 256, joined)
    if "com.kova.camera.CameraClipName" in keys:
        clip.text(424, 24, keys["com.kova.camera.CameraClipName"].replace(b".mov", b"", 1))
    header[1264:1264 + 552] = clip.b

    # Camera device section.
    dev = Block(528)
    if "com.kova.camera.CameraSerialNumber" in txt:
        dev.u32(16, atoi(txt["com.kova.camera.CameraSerialNumber"]))
    if "com.kova.camera.CameraId" in keys:
        v = keys["com.kova.camera.CameraId"]
        if v in (b"", b"-", b"--"):
            dev.u32(20, 0xFFFFFFFF)
        else:
            chars = [printable(c) for c in v[:4]] + [ord("?")] * (4 - len(v[:4]))
            dev.u32(20, chars[0] << 24 | chars[1] << 16 | chars[2] << 8 | chars[3])
    if "com.kova.camera.CameraIndex" in keys:
        v = keys["com.kova.camera.CameraIndex"]
        dev.u32(24, 0xFFFFFFFF if v in (b"", b"-", b"--") else printable(v[0]))
    if "com.kova.camera.ShutterAngle" in txt:
        dev.u32(48, atoi(txt["com.kova.camera.ShutterAngle"]) * (100 if korin else 1))
    if "com.kova.camera.SensorFps" in txt:
        dev.u32(64, atoi(txt["com.kova.camera.SensorFps"]))
    if "com.kova.camera.ProjectFps" in txt:
        dev.u32(68, atoi(txt["com.kova.camera.ProjectFps"]))
    if "com.kova.camera.MirrorShutterRunning" in txt:
        dev.b[356] = (dev.b[356] & 0xFE) | (atoi(txt["com.kova.camera.MirrorShutterRunning"]) & 1)
    if "com.apple.finalcutstudio.media.uuid" in keys:
        dev.text(368, 16, keys["com.apple.finalcutstudio.media.uuid"])
    if "com.kova.camera.CameraModel" in keys:
        dev.text(408, 20, keys["com.kova.camera.CameraModel"])
    if "com.kova.camera.Product" in txt:
        dev.u16(428, atoi(txt["com.kova.camera.Product"]))
    if "com.kova.camera.SubProduct" in txt:
        dev.u16(430, atoi(txt["com.kova.camera.SubProduct"]))
    if not korin:
        for off, rec in ((28, 76), (32, 80), (44, 92), (48, 96), (56, 100), (60, 104)):
            dev.u32(off, word(rec))
    rate = (struct.unpack_from("<I", dev.b, 68)[0] & 0x7FFFFFFF) | (0x80000000 if drop else 0)
    for k in range(1 if korin else 8):
        dev.u32(72 + 16 * k, word(112 + 8 * k))
        dev.u32(76 + 16 * k, word(116 + 8 * k))
        dev.u32(80 + 16 * k, rate)
        dev.u32(84 + 16 * k, word(20))
    header[352:352 + 528] = dev.b

    # Image content section.
    ic = Block(268)
    if "com.kova.camera.WhiteBalanceKelvin" in txt:
        ic.u32(8, atoi(txt["com.kova.camera.WhiteBalanceKelvin"]))
    if "com.kova.camera.WhiteBalanceTintCc" in txt:
        ic.f32(12, atof(txt["com.kova.camera.WhiteBalanceTintCc"]))
    if "com.kova.camera.ExposureIndexAsa" in txt:
        ic.u32(32, atoi(txt["com.kova.camera.ExposureIndexAsa"]))
    if "com.kova.camera.ColorGammaSxS" in keys:
        ic.u32(104, 2 if keys["com.kova.camera.ColorGammaSxS"] == b"NACRE" else 0)
    if "com.kova.camera.PixelAspectRatio" in txt:
        ratio = struct.unpack("<f", struct.pack("<f", atof(txt["com.kova.camera.PixelAspectRatio"])))[0]
        raw = keys.get("com.kova.camera.PixelAspectRatio_RAW", b"")
        if 1.0 <= ratio <= 255.0:
            ic.f32(112, ratio)
        elif len(raw) >= 4:
            ic.raw(112, raw[:4])
    if "com.kova.camera.ImageOrientation" in txt:
        ic.u32(116, strtoul0(txt["com.kova.camera.ImageOrientation"]))
    if "com.kova.camera.LookFileActive" in keys:
        ic.text(120, 32, keys["com.kova.camera.LookFileActive"])
    if "com.kova.camera.look.live_grading" in txt:
        ic.u32(164, strtoul0(txt["com.kova.camera.look.live_grading"]))
    modes = {"KOVA_LOOK_NONE": 0, "KOVA_LOOK_VESTA_VIDEO": 1, "KOVA_LOOK_CDL_VIDEO": 2, "KOVA_LOOK_CDL_NACRE": 3}
    if txt.get("com.kova.camera.CdlApplicationMode") in modes:
        ic.u32(220, modes[txt["com.kova.camera.CdlApplicationMode"]])
    if korin and word(0) != 0:
        ic.raw(16, record[244:248])
        ic.raw(24, record[248:252])
    header[84:84 + 268] = ic.b

    # Lens section.
    lens = Block(200)
    if dynamic:
        unit = txt.get("com.kova.camera.UnitPreference", "").strip(C_SPACE).upper()
        if unit in ("METER", "METRIC"):
            lens.u32(4, 1)
        elif unit in ("FEET", "IMPERIAL"):
            lens.u32(4, 0)
        serial = txt.get("com.kova.camera.LensSerialNumber")
        if serial not in (None, "", "0"):
            m = re.match(r"\+?\d+", serial.lstrip(C_SPACE))
            value = int(m.group(0)) if m else 0
            lens.u32(16, value if value < (1 << 32) else 0)
        if "com.kova.camera.NdFilterType" in txt:
            lens.u16(24, strtoul0(txt["com.kova.camera.NdFilterType"]))
        if "com.kova.camera.NdFilterDensity" in txt:
            lens.u16(26, strtoul0(txt["com.kova.camera.NdFilterDensity"]))
        if "com.kova.camera.LensType" in keys:
            lens.text(40, 32, keys["com.kova.camera.LensType"])
        for slot, name in enumerate(given["lensKeys"]):
            if name in txt:
                lens.u16(84 + 2 * slot, atoi(txt[name]))
        if "com.kova.camera.EfIsActive" in txt:
            lens.u32(112, atoi(txt["com.kova.camera.EfIsActive"]))
        layout3 = version == 3 or word(264) == 3
        if version == 2 or layout3:
            lens.raw(8, record[176:180])
            lens.raw(12, record[180:184])
            lens.raw(20, record[184:188])
            lens.raw(72, record[188:200])
            if layout3:
                lens.raw(108, record[200:204])
        else:
            lens.raw(8, record[192:196])
            lens.raw(12, record[196:200])
            lens.raw(20, record[200:204])
    header[880:880 + 200] = lens.b

    # VFX section.
    vfx = Block(184)
    vfx.raw(4, record[204:244])
    header[1080:1080 + 184] = vfx.b

    # Sound, camera, frame-line and noise-reduction sections.
    sound = Block(220)
    if "com.kova.camera.SoundReel" in keys:
        sound.text(52, 32, keys["com.kova.camera.SoundReel"])
    header[1816:1816 + 220] = sound.b

    camera = Block(84)
    for i, key in enumerate(("TempSensor", "TempAlogFpga", "TempApicFpga", "TempAcomFpga", "TempAlogBoard",
                             "TempApicBoard", "TempAcomBoard", "MainVoltage", "OnboardVoltage")):
        if "com.kova.camera." + key in txt:
            camera.u32(4 + 4 * i, atoi(txt["com.kova.camera." + key]))
    if "com.kova.camera.UserPixelMasking" in txt:
        camera.u32(40, 1 if txt["com.kova.camera.UserPixelMasking"].strip(C_SPACE).upper() == "ON" else 0)
    header[2036:2036 + 84] = camera.b

    lines = Block(392)
    for off, n in ((8, 1), (40, 2)):
        name = "com.kova.camera.FramelineFileName%d" % n
        if name in keys:
            lines.text(off, 32, keys[name])
    for k, rect in enumerate(("1A", "1B", "1C", "2A", "2B", "2C")):
        base = 72 + 48 * k
        prefix = "com.kova.camera.FramelineRect" + rect + "."
        if prefix + "Type" in txt:
            lines.u32(base, atoi(txt[prefix + "Type"]))
        if prefix + "Name" in keys:
            lines.text(base + 4, 32, keys[prefix + "Name"])
        for i, field in enumerate(("Left", "Top", "Width", "Height", "HorLength", "VerLength")):
            if prefix + field in txt:
                m = re.fullmatch(r"([+-]?)(\d+)", txt[prefix + field])
                if m and int(m.group(2)) <= 0xFFFF:
                    value = int(m.group(2))
                    lines.u16(base + 36 + 2 * i, -value if m.group(1) == "-" else value)
    header[2120:2120 + 392] = lines.b

    nr = Block(52)
    if "com.kova.camera.ImageDenoising" in txt:
        applied = int(atof(txt["com.kova.camera.ImageDenoising"]))
        nr.u32(16, applied)
        if applied == 1:
            nr.f32(12, 2.5)
            nr.u32(8, 1)
    if "com.kova.camera.NR.Strength" in txt:
        nr.f32(12, atof(txt["com.kova.camera.NR.Strength"]))
    if "com.kova.camera.NR.Mode" in txt:
        nr.u32(8, atoi(txt["com.kova.camera.NR.Mode"]))
    header[2512:2512 + 52] = nr.b

    open(output, "wb").write(bytes(header))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
