"""Makes the built-in resources from table.txt: the PNG art of every image
entry, and the C++ that embeds the images and fonts (each font file once)
and fills the application's resource members.

usage: make_resources.py TABLE FONT_DIR OUT_DIR"""
import os
import struct
import sys
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pixel(name, width, height, x, y):
    """A quiet dark skin: a vertical grey ramp inside a one-pixel lighter
    border, the corner pixels cut away; a name-dependent hue keeps images
    apart."""
    corner = (x in (0, width - 1)) and (y in (0, height - 1))
    border = x in (0, width - 1) or y in (0, height - 1)
    tint = zlib.crc32(name.encode()) % 24
    base = 38 + (20 * y) // max(1, height - 1)
    if border:
        value = (92, 96, 100)
    else:
        value = (base, base + tint // 8, base + tint // 6)
    alpha = 0 if corner else 255
    return value + (alpha,)


def coverage(inside, x, y, samples=4):
    """The share of the pixel (x, y) for which inside(px, py) holds, from
    samples x samples points: smooth edges for round shapes."""
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def over(top, bottom):
    """Straight-alpha compositing of two (r, g, b, a) pixels with a in 0..1."""
    alpha = top[3] + bottom[3] * (1 - top[3])
    if alpha <= 0:
        return (0, 0, 0, 0)
    mix = [(top[i] * top[3] + bottom[i] * bottom[3] * (1 - top[3])) / alpha for i in range(3)]
    return (mix[0], mix[1], mix[2], alpha)


def to_bytes(value):
    r, g, b, a = value
    clip = lambda v: max(0, min(255, int(round(v))))
    return (clip(r), clip(g), clip(b), clip(a * 255))


def scrollbar_pixel(width, height, x, y):
    """Two 15-pixel rows: the track (stretched, so uniform along x) and the
    thumb's start cap, body, end cap and grip."""
    if y < 15:
        if x >= 10:
            return (0, 0, 0, 0)
        shade = 24 if y in (0, 14) else 30
        return (shade, shade, shade + 2, 255)
    ty = y - 15
    rounded = lambda px, py, cx: (px - cx) ** 2 + (py - 7.5) ** 2 <= 4.5 ** 2
    inset = lambda px, py: 3 <= py <= 12
    if x < 4:
        cover = coverage(lambda px, py: rounded(px, py, 4.5) and inset(px, py), x, ty)
    elif 5 <= x < 67:
        cover = coverage(inset, x, ty)
    elif 66 <= x < 71:
        cover = coverage(lambda px, py: rounded(px, py, 66.0) and inset(px, py), x, ty)
    elif 71 <= x < 84:
        # Three short ridges in the middle of the thumb.
        body = coverage(inset, x, ty)
        ridge = x in (74, 77, 80) and 5 <= ty <= 9
        value = 112 if ridge else 74 - 2 * (ty - 3)
        return to_bytes((value, value, value + 3, body))
    else:
        return (0, 0, 0, 0)
    value = 74 - 2 * (ty - 3)
    return to_bytes((value, value, value + 3, cover))


def slider_pixel(width, height, x, y):
    """The track's left cap (0-5), middle (6-15) and right cap (34-39), eight
    rows high, and the 12 x 12 handle at the right (40-51)."""
    groove = lambda px, py: 2 <= py <= 7
    if x < 6:
        cover = coverage(lambda px, py: groove(px, py) and (px - 4.5) ** 2 + (py - 4) ** 2 <= 2.5 ** 2 or
                         (px >= 4.5 and groove(px, py)), x, y)
    elif x < 16:
        cover = coverage(groove, x, y)
    elif 34 <= x < 40:
        cover = coverage(lambda px, py: groove(px, py) and (px - 35.5) ** 2 + (py - 4) ** 2 <= 2.5 ** 2 or
                         (px <= 35.5 and groove(px, py)), x, y)
    elif x >= 40 and y < 12:
        return slider_handle(x - 40, y)
    else:
        return (0, 0, 0, 0)
    # An inset groove: dark, with a faint lit lower lip.
    value = 70 if y == 6 else 12
    return to_bytes((value, value, value + 2, cover))


def slider_handle(x, y):
    """A small pointer: a point reaching up into the groove over a body."""
    outline = lambda px, py: 1 <= py <= 11 and abs(px - 6) <= min(5.5, (py - 1) * 1.1 + 0.6)
    fill = lambda px, py: 2.5 <= py <= 10 and abs(px - 6) <= min(4.2, (py - 2.5) * 1.1)
    edge = coverage(outline, x, y)
    inner = coverage(fill, x, y)
    value = 196 - 6 * y
    return to_bytes(over((value, value, value + 2, inner), (34, 34, 36, edge)))


def color_wheel_pixel(width, height, x, y):
    """Left half the wheel, right half the same wheel without colour: hue
    around the centre, saturation growing outwards, at a quiet level."""
    import colorsys
    import math
    half = width // 2
    grey = x >= half
    px = x - half if grey else x
    centre = half / 2.0
    radius = centre - 1.5

    def disc(sx, sy):
        return math.hypot(sx - centre, sy - centre) <= radius

    cover = coverage(disc, px, y)
    if cover == 0:
        return (0, 0, 0, 0)
    dx, dy = px + 0.5 - centre, y + 0.5 - centre
    distance = min(1.0, math.hypot(dx, dy) / radius)
    hue = (math.degrees(math.atan2(-dy, dx)) - 103.0) / 360.0 % 1.0
    r, g, b = colorsys.hsv_to_rgb(hue, 0.75 * distance, 0.42 + 0.08 * distance)
    if grey:
        r = g = b = 0.30 + 0.04 * distance
    rim = coverage(lambda sx, sy: disc(sx, sy) and math.hypot(sx - centre, sy - centre) > radius - 1.0, px, y)
    colour = over((0.14, 0.14, 0.15, rim / max(cover, 1e-6)), (r, g, b, 1.0))
    cross = (int(px) == int(centre) or y == int(centre)) and abs(dx) <= 4 and abs(dy) <= 4
    if cross:
        colour = over((0.75, 0.75, 0.76, 0.5), colour)
    return to_bytes((colour[0] * 255, colour[1] * 255, colour[2] * 255, cover * colour[3]))


def color_wheel_picker_pixel(width, height, x, y):
    """A thin light ring around the picked point (9, 10) with a dark halo
    so that it reads on any colour of the wheel."""
    import math
    ring = lambda px, py: 4.0 <= math.hypot(px - 9.0, py - 10.0) <= 5.5
    halo = lambda px, py: 3.0 <= math.hypot(px - 9.0, py - 10.0) <= 6.5
    return to_bytes(over((236, 236, 238, coverage(ring, x, y)), (10, 10, 12, 0.8 * coverage(halo, x, y))))


PAINTERS = {
    "ScrollbarImage": scrollbar_pixel,
    "SliderImage": slider_pixel,
    "ColorWheelImage": color_wheel_pixel,
    "ColorWheelPickerImage": color_wheel_picker_pixel,
}


def rows(name, width, height, kind):
    painter = PAINTERS.get(name)
    result = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            if painter:
                r, g, b, a = painter(width, height, x, y)
            else:
                r, g, b, a = pixel(name, width, height, x, y)
            if kind == "rgb":
                row += bytes((r, g, b))
            elif kind == "rgba16":
                row += struct.pack(">HHHH", r * 257, g * 257, b * 257, a * 257)
            else:
                row += bytes((r, g, b, a))
        result.append(bytes(row))
    return result


def png(name, width, height, kind):
    color_type = 2 if kind == "rgb" else 6
    depth = 16 if kind == "rgba16" else 8
    image = rows(name, width, height, kind)
    raw = bytearray()
    if kind == "adam7":
        for x0, y0, dx, dy in ADAM7:
            columns = range(x0, width, dx)
            if not columns:
                continue
            for y in range(y0, height, dy):
                raw.append(0)
                for x in columns:
                    raw += image[y][4 * x:4 * x + 4]
    else:
        for row in image:
            raw.append(0)
            raw += row
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if kind == "adam7" else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def read_table(path):
    entries = []
    for line in open(path):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split()
        if fields[1] == "font":
            entries.append({"name": fields[0], "font": True, "size": fields[2], "file": fields[3]})
        else:
            width, height = (int(v) for v in fields[1].split("x"))
            entries.append({"name": fields[0], "font": False, "width": width, "height": height, "kind": fields[2],
                            "header": "" if fields[3] == "-" else fields[3]})
    return entries


def embed(symbol, path):
    return ('__asm__(".section .rodata\\n.balign 16\\n" "%s:\\n.incbin \\"%s\\"\\n.previous\\n");\n'
            'extern "C" const unsigned char %s[];\n' % (symbol, path, symbol))


def main():
    table, font_dir, out_dir = sys.argv[1:4]
    images = os.path.join(out_dir, "images")
    os.makedirs(images, exist_ok=True)
    entries = read_table(table)
    blobs = {}
    source = ['// Generated by resources/gui/make_resources.py; do not edit.',
              '#include "gui/KovaResource.h"', '', 'namespace {', '']
    for entry in entries:
        if entry["font"]:
            path = os.path.join(font_dir, entry["file"])
        else:
            path = os.path.join(images, entry["name"] + ".png")
            data = png(entry["name"], entry["width"], entry["height"], entry["kind"])
            if not os.path.exists(path) or open(path, "rb").read() != data:
                with open(path, "wb") as f:
                    f.write(data)
        if path not in blobs:
            symbol = "lumora_resource_%d" % len(blobs)
            blobs[path] = symbol
            source.append(embed(symbol, os.path.abspath(path)))
        entry["symbol"] = blobs[path]
        entry["bytes"] = os.path.getsize(path)
    source += ['}  // namespace', '', 'namespace Gui {', '',
               'const KovaResource::Row KovaResource::kRows[] = {']
    for entry in entries:
        if entry["font"]:
            fields = (entry["name"], "Gui::Font", entry["size"], "GuiLib/src/Font")
        else:
            fields = (entry["name"], "Gui::Png", "", entry["header"])
        source.append('    {"%s", "%s", "%s", "%s", %s, %du},' % (fields + (entry["symbol"], entry["bytes"])))
    source += ['};', '', 'const size_t KovaResource::kRowCount = KovaResource::kEntryCount;', '', '}  // namespace Gui', '']
    members = ["// Generated by resources/gui/make_resources.py; do not edit.",
               "static constexpr size_t kEntryCount = %d;" % len(entries)]
    slots = ["// Generated by resources/gui/make_resources.py; do not edit."]
    for entry in entries:
        kind = "Font" if entry["font"] else "Png"
        members.append("Gui::%s* m%s = nullptr;" % (kind, entry["name"]))
        slots.append("&m%s," % entry["name"])
    outputs = {"KovaResourceData.cpp": source, "KovaResourceMembers.inc": members}
    outputs["KovaResourceSlots.inc"] = slots
    for name, lines in outputs.items():
        text = "\n".join(lines) + "\n"
        path = os.path.join(out_dir, name)
        if not os.path.exists(path) or open(path).read() != text:
            with open(path, "w") as f:
                f.write(text)


if __name__ == "__main__":
    main()
