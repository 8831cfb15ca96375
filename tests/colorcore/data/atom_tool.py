#!/usr/bin/env python3
"""Independent reader and writer of the look metadata atoms of clips.

  atom_tool.py parse KIND FILE             prints the atom's fields as key=value lines
  atom_tool.py craft KIND FILE key=value.. writes an atom from the given fields

KIND is one of video_param, cdl, v2, lut, info, raw. Written from the
published layouts only: every atom big-endian except the raw 3D LUT atom
("KOVLUT3D", little-endian, MD5 of bytes 36 to the end at offset 20).
"""
import hashlib
import struct
import sys

PREFIX = "com.apple.proapps.colorspace."


def pad4(n):
    return (n + 3) & ~3


def floats(text):
    return [float(v) for v in text.split(",")] if text else []


def show(out):
    for k, v in out.items():
        if isinstance(v, (list, tuple)):
            v = ",".join(repr(x) if isinstance(x, float) else str(x) for x in v)
        print("%s=%s" % (k, v))


def parse(kind, data):
    out = {"size": len(data)}
    if kind in ("video_param", "cdl"):
        version, revision = struct.unpack_from(">HH", data, 0)
        out.update(version=version, revision=revision, values=list(struct.unpack_from(">10f", data, 4)))
    elif kind == "v2":
        size, version, revision = struct.unpack_from(">IHH", data, 0)
        values = struct.unpack_from(">19f", data, 8)
        (length,) = struct.unpack_from(">H", data, 84)
        out.update(size_field=size, version=version, revision=revision, values=list(values),
                   name_length=length, name=data[86:86 + length].decode("latin-1"),
                   padding_zero=int(all(b == 0 for b in data[86 + length:size])))
    elif kind == "lut":
        header, maker, version, revision, scale, gain, offset, mesh, length = struct.unpack_from(
            ">I4sHHIffHH", data, 0)
        count = 3 * mesh ** 3
        lut = struct.unpack_from(">%dH" % count, data, header)
        out.update(header=header, maker=maker.decode("latin-1"), version=version, revision=revision,
                   scale=scale, gain=gain, offset=offset, mesh=mesh, name_length=length,
                   name=data[28:28 + length].decode("latin-1"), lut_first=list(lut[:3]),
                   lut_last=list(lut[-3:]), lut_sum=sum(lut),
                   total_ok=int(len(data) == header + pad4(2 * count)))
    elif kind == "info":
        size, version, revision, name_length = struct.unpack_from(">IHHH", data, 0)
        (note_length,) = struct.unpack_from(">H", data, 74)
        out.update(size_field=size, version=version, revision=revision,
                   name=data[10:10 + name_length].decode("latin-1"),
                   note=data[76:76 + note_length].decode("latin-1"), note_length=note_length)
    elif kind == "raw":
        magic, version, revision, size = struct.unpack_from("<8sIII", data, 0)
        blocks = struct.unpack_from("<7I", data, 164)
        out.update(magic=magic.decode("latin-1"), version=version, revision=revision, size_field=size,
                   md5_ok=int(data[20:36] == hashlib.md5(data[36:size]).digest()),
                   name=data[36:100].rstrip(b"\0").decode("latin-1"),
                   colorspace=data[100:164].rstrip(b"\0").decode("latin-1"),
                   lut_offset=blocks[0], lut_size=blocks[1], design_offset=blocks[2],
                   design_size=blocks[3], note_offset=blocks[4], note_size=blocks[5], zero=blocks[6])
        mesh, scale, feature, layout = struct.unpack_from("<iiHH", data, blocks[0])
        count = 3 * mesh ** 3
        lut = struct.unpack_from("<%dH" % count, data, blocks[0] + 12)
        out.update(mesh=mesh, scale=scale, feature=feature, layout=layout, lut_sum=sum(lut))
        if blocks[2] != 0xFFFFFFFF:
            start = blocks[2]
            out["key"] = data[start:start + 64].rstrip(b"\0").decode("latin-1")
            if out["key"] == "com.kova.lmr.video_param":
                rsize, rversion, rrevision = struct.unpack_from("<IHH", data, start + 64)
                out.update(record_size=rsize, record_version=rversion,
                           record_values=list(struct.unpack_from("<19f", data, start + 72)))
            else:
                out["design"] = data[start + 64:start + blocks[3]].decode("latin-1")
        if blocks[4] != 0xFFFFFFFF:
            out["note"] = data[blocks[4]:blocks[4] + blocks[5]].rstrip(b"\0").decode("latin-1")
    show(out)


def lattice(mesh, scale, layout):
    """A lattice that is not the identity: each channel a different ramp."""
    points = []
    for r in range(mesh):
        for g in range(mesh):
            for b in range(mesh):
                points.append((r, g, b))
    ch = [[round(scale * ((p[0] + p[1]) / 2) / (mesh - 1)) for p in points],
          [round(scale * p[1] / (mesh - 1)) for p in points],
          [round(scale * (mesh - 1 - p[2]) / (mesh - 1)) for p in points]]
    if layout == 0:
        return [ch[c][i] for i in range(len(points)) for c in range(3)]
    return ch[0] + ch[1] + ch[2]


def craft(kind, f):
    name = f.get("colorspace", PREFIX + "rec1886").encode("latin-1")
    if kind in ("video_param", "cdl"):
        return struct.pack(">HH10f", int(f.get("version", "1")), 0, *floats(f["values"]))
    if kind == "v2":
        size = int(f.get("size", 88 + pad4(len(name))))
        body = struct.pack(">IHH19fH", size, int(f.get("version", "2")), 0, *floats(f["values"]),
                           len(name)) + name
        return body + b"\0" * (size - len(body))
    if kind == "lut":
        mesh = int(f.get("mesh", "33"))
        header = int(f.get("header", 28 + pad4(len(name))))
        head = struct.pack(">I4sHHIffHH", header, f.get("maker", "KVLF").encode(), 1, 0,
                           int(f.get("scale", "65535")), 1.0, 0.0, mesh, len(name)) + name
        head += b"\0" * (header - len(head))
        count = 3 * mesh ** 3
        body = struct.pack(">%dH" % count, *lattice(mesh, 65535, 0))
        return head + body + b"\0" * (pad4(2 * count) - 2 * count)
    if kind == "info":
        lut_name = f.get("name", "").encode("latin-1")
        note = f.get("note", "").encode("latin-1")
        size = 76 + pad4(len(note))
        data = struct.pack(">IHHH", size, int(f.get("version", "1")), 0, len(lut_name))
        data += lut_name + b"\0" * (64 - len(lut_name)) + struct.pack(">H", len(note)) + note
        return data + b"\0" * (size - len(data))
    if kind == "raw":
        mesh = int(f.get("mesh", "33"))
        scale = int(f.get("scale", "65535"))
        layout = int(f.get("layout", "0"))
        count = 3 * mesh ** 3
        lut_block = struct.pack("<iiHH", mesh, scale, int(f.get("feature", "0")), layout)
        lut_block += struct.pack("<%dH" % count, *lattice(mesh, scale, layout))
        lut_block += b"\0" * (12 + pad4(2 * count) - len(lut_block))
        if "values" in f:
            design = b"com.kova.lmr.video_param".ljust(64, b"\0")
            design += struct.pack("<IHH19f", 84, 1, 0, *floats(f["values"]))
        elif "design" in f:
            design = f.get("key", "com.example.design").encode().ljust(64, b"\0") + f["design"].encode()
        else:
            design = b""
        note = f.get("note", "").encode("latin-1")
        note_block = note + b"\0" * (pad4(len(note)) - len(note))
        size = 192 + len(lut_block) + len(design) + len(note_block)
        absent = 0xFFFFFFFF
        head = b"KOVLUT3D" + struct.pack("<III", 1, 0, size) + b"\0" * 16
        head += f.get("name", "").encode().ljust(64, b"\0")
        head += f.get("colorspace", "rec1886").encode().ljust(64, b"\0")
        head += struct.pack("<7I", 192, len(lut_block),
                            192 + len(lut_block) if design else absent, len(design) if design else absent,
                            size - len(note_block) if note else absent, len(note_block) if note else absent, 0)
        data = bytearray(head + lut_block + design + note_block)
        data[20:36] = hashlib.md5(bytes(data[36:])).digest()
        return bytes(data)
    raise SystemExit("unknown kind " + kind)


def main():
    command, kind, path = sys.argv[1:4]
    if command == "parse":
        parse(kind, open(path, "rb").read())
    else:
        fields = dict(kv.split("=", 1) for kv in sys.argv[4:])
        open(path, "wb").write(craft(kind, fields))


if __name__ == "__main__":
    main()
