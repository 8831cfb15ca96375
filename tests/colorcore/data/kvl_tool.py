#!/usr/bin/env python3
"""Independent reader and writer of the binary look file (.kvl).

  kvl_tool.py parse FILE             prints the file's fields as key=value lines
  kvl_tool.py craft FILE key=value.. writes a valid file from the given fields

Written from the published layout only: little-endian, magic "FLVK", CRC-32
(zlib) over bytes 12 to the end, texts at 256/320/1344, parameters at 1408,
optional N^3 RGB 16-bit LUT, design data last.
"""
import struct
import sys
import zlib

HEADER = struct.Struct("<4sIIIIIIHHHH64sII148s")
PARAMS_AT = 1408


def parse(path):
    data = open(path, "rb").read()
    (magic, version, crc, param_off, n, lut_off, mesh, feature, name_len, note_len, cs_len,
     key, design_off, design_len, reserved) = HEADER.unpack_from(data, 0)
    out = {
        "size": len(data), "magic": magic.decode("latin-1"), "version": version,
        "crc_ok": int(crc == (zlib.crc32(data[12:]) & 0xFFFFFFFF)),
        "param_offset": param_off, "count": n, "lut_offset": lut_off, "mesh": mesh,
        "feature": feature, "name": data[256:256 + name_len].decode("latin-1"),
        "name_field_tail_zero": int(all(b == 0 for b in data[256 + name_len:320])),
        "note": data[320:320 + note_len].decode("latin-1"),
        "colorspace": data[1344:1344 + cs_len].decode("latin-1"),
        "key": key.rstrip(b"\0").decode("latin-1"),
        "design_offset": design_off, "design_length": design_len,
        "reserved_zero": int(all(b == 0 for b in reserved)),
    }
    records = [struct.unpack_from("<If", data, param_off + 8 * i) for i in range(n)]
    out["ids"] = ",".join(str(i) for i, _ in records)
    out["values"] = ",".join(repr(v) for _, v in records)
    if lut_off:
        count = mesh ** 3 * 3
        lut = struct.unpack_from("<%dH" % count, data, lut_off)
        out["lut_first"] = ",".join(str(v) for v in lut[:3])
        grey = mesh ** 3 - 1
        out["lut_last"] = ",".join(str(v) for v in lut[3 * grey:3 * grey + 3])
        out["lut_sum"] = sum(lut)
    if design_len:
        out["design"] = data[design_off:design_off + design_len].decode("latin-1")
    out["layout_ok"] = int(len(data) == PARAMS_AT + 8 * n + (6 * mesh ** 3 if lut_off else 0) + design_len)
    for k, v in out.items():
        print("%s=%s" % (k, v))


def craft(path, fields):
    f = dict(kv.split("=", 1) for kv in fields)
    version = int(f.get("version", "3"))
    colorspace = f.get("colorspace", "com.apple.proapps.colorspace.rec1886").encode("latin-1")
    params = []
    if f.get("params"):
        for item in f["params"].split(","):
            pid, value = item.split(":")
            params.append((int(pid), float(value)))
    mesh = int(f.get("mesh", "0"))
    lut = b""
    if mesh:
        # A lattice that swaps red and blue, so that it is easy to recognise.
        values = []
        for r in range(mesh):
            for g in range(mesh):
                for b in range(mesh):
                    scale = 65535.0 / (mesh - 1)
                    values += [round(b * scale), round(g * scale), round(r * scale)]
        lut = struct.pack("<%dH" % len(values), *values)
    design = f.get("design", "").encode("latin-1")
    name = f.get("name", "").encode("latin-1")
    note = f.get("note", "").encode("latin-1")
    key = f.get("key", "").encode("latin-1")
    n = len(params)
    lut_off = PARAMS_AT + 8 * n if mesh else 0
    design_off = PARAMS_AT + 8 * n + len(lut) if design else 0
    header = HEADER.pack(b"FLVK", version, 0, PARAMS_AT, n, lut_off, int(f.get("mesh_field", mesh)),
                         int(f.get("feature", "0")), len(name), len(note), len(colorspace),
                         key.ljust(64, b"\0"), design_off, len(design), b"\0" * 148)
    body = bytearray(header)
    body += name.ljust(64, b"\0") + note.ljust(1024, b"\0") + colorspace.ljust(64, b"\0")
    for pid, value in params:
        body += struct.pack("<If", pid, value)
    body += lut + design
    struct.pack_into("<I", body, 8, zlib.crc32(bytes(body[12:])) & 0xFFFFFFFF)
    open(path, "wb").write(bytes(body))


if __name__ == "__main__":
    if sys.argv[1] == "parse":
        parse(sys.argv[2])
    else:
        craft(sys.argv[2], sys.argv[3:])
