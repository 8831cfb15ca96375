"""Makes the built-in resources from table.txt: the PNG art of every image
entry, and the C++ that embeds the images and fonts (each font file once)
and fills the application's resource members.

usage: make_resources.py TABLE FONT_DIR OUT_DIR"""
import math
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
    thumb's start cap, body, end cap and grip. Stretched parts are filtered
    linearly, so the texels beside them repeat their edge instead of fading
    to transparent black."""
    if y < 15:
        shade = 12 if y in (0, 14) else 17
        return (shade, shade, shade + 2, 255)
    ty = y - 15
    rounded = lambda px, py, cx: (px - cx) ** 2 + (py - 7.5) ** 2 <= 4.5 ** 2
    inset = lambda px, py: 3 <= py <= 12
    if x < 4:
        cover = coverage(lambda px, py: rounded(px, py, 4.5) and inset(px, py), x, ty)
    elif 4 <= x < 67:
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
    elif x < 34:
        # The middle (6-15) and, beside it, its repeat for the linear filter.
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
        r = g = b = 0.22 + 0.04 * distance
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


def logo_pixel(width, height, x, y):
    """The program's mark: a hue ring around a dark disk holding a light
    "L", drawn at any size with smooth edges."""
    import colorsys
    size = float(min(width, height))
    cx, cy = width / 2.0, height / 2.0
    outer, inner = 0.47 * size, 0.33 * size
    distance = lambda px, py: math.hypot(px - cx, py - cy)
    ring = coverage(lambda px, py: inner <= distance(px, py) <= outer, x, y)
    disk = coverage(lambda px, py: distance(px, py) < inner, x, y)
    glyph = coverage(lambda px, py: (0.41 * size <= px < 0.49 * size and 0.34 * size <= py < 0.66 * size) or
                     (0.41 * size <= px < 0.61 * size and 0.58 * size <= py < 0.66 * size), x, y)
    hue = (math.atan2(y + 0.5 - cy, x + 0.5 - cx) / (2 * math.pi)) % 1.0
    red, green, blue = colorsys.hsv_to_rgb(hue, 0.7, 0.95)
    colour = over((red * 255, green * 255, blue * 255, ring), (28, 28, 31, disk))
    return to_bytes(over((236, 236, 238, glyph), colour))


PAINTERS = {
    "LmrLogo": logo_pixel,
    "LmrLogo64": logo_pixel,
    "ScrollbarImage": scrollbar_pixel,
    "SliderImage": slider_pixel,
    "ColorWheelImage": color_wheel_pixel,
    "ColorWheelPickerImage": color_wheel_picker_pixel,
}


def inside_rounded(px, py, left, top, right, bottom, radius):
    """Whether the point lies in the rectangle [left, right) x [top, bottom)
    with corners rounded by radius."""
    if not (left <= px < right and top <= py < bottom):
        return False
    cx = min(max(px, left + radius), right - radius)
    cy = min(max(py, top + radius), bottom - radius)
    return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2


def framed_box(x, y, box, radius, fill, edge, highlight=None):
    """A rounded box with a one-pixel edge and a vertical fill ramp from
    fill[0] at the top to fill[1] at the bottom; highlight, when given, is
    the row just inside the top edge. Colours are grey levels or (r, g, b)."""
    left, top, right, bottom = box
    outer = coverage(lambda px, py: inside_rounded(px, py, left, top, right, bottom, radius), x, y)
    if outer == 0:
        return (0, 0, 0, 0)
    inner = coverage(lambda px, py: inside_rounded(px, py, left + 1, top + 1, right - 1, bottom - 1,
                                                   max(radius - 1, 0.5)), x, y)
    rgb = lambda c: (c, c, c + 2) if isinstance(c, int) else c
    share = (y - top) / max(1, bottom - top - 1)
    body = tuple(a + (b - a) * share for a, b in zip(rgb(fill[0]), rgb(fill[1])))
    if highlight is not None and y == top + 1:
        body = rgb(highlight)
    colour = over(body + (inner,), rgb(edge) + (1.0,))
    return to_bytes((colour[0], colour[1], colour[2], outer))


# Button states in strip order for the default mask: normal, pressed,
# active, pressed while active, disabled.
BUTTON_FRAMES = [
    ((62, 50), 22, 74),
    ((36, 42), 18, None),
    (((18, 84, 132), (12, 66, 106)), (4, 34, 56), (40, 116, 168)),
    (((10, 56, 90), (14, 70, 112)), (2, 26, 44), None),
    ((44, 42), 34, None),
]


def button_pixel(width, height, x, y):
    frame = width // len(BUTTON_FRAMES)
    fill, edge, highlight = BUTTON_FRAMES[x // frame]
    return framed_box(x % frame, y, (0, 0, frame, height), 3.0, fill, edge, highlight)


def ring_and_dot(px, py, cx, cy, dot):
    """A radio mark: a dark well with a light ring and, when selected, an
    accent dot."""
    well = coverage(lambda sx, sy: (sx - cx) ** 2 + (sy - cy) ** 2 <= 5.5 ** 2, px, py)
    if well == 0:
        return (0, 0, 0, 0)
    ring = coverage(lambda sx, sy: 4.6 ** 2 <= (sx - cx) ** 2 + (sy - cy) ** 2 <= 5.5 ** 2, px, py)
    colour = over((96, 96, 100, ring / well), (22, 22, 24, 1.0))
    if dot:
        mark = coverage(lambda sx, sy: (sx - cx) ** 2 + (sy - cy) ** 2 <= 2.6 ** 2, px, py)
        colour = over((0, 151, 242, mark), colour)
    return to_bytes((colour[0], colour[1], colour[2], well))


def radio_button_pixel(width, height, x, y):
    """Two frames: selected, then unselected."""
    frame = width // 2
    return ring_and_dot(x % frame, y, frame / 2.0, height / 2.0, x < frame)


def check_mark(px, py):
    """A tick through (6, 10), (8.5, 12.5) and (14, 7), 1.6 px thick."""
    def near(ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2 <= 0.8 ** 2
    return near(6.0, 10.0, 8.5, 12.5) or near(8.5, 12.5, 14.0, 7.0)


def checkbox_pixel(width, height, x, y):
    """Four 20-pixel frames: unchecked, hover (unused), checked, partial."""
    frame = width // 4
    index, px = x // frame, x % frame
    box = (3, 3, 17, 17)
    if index >= 2:
        base = framed_box(px, y, box, 2.0, ((0, 104, 168), (0, 84, 138)), (0, 48, 80))
    else:
        base = framed_box(px, y, box, 2.0, (22, 26), 92 if index == 0 else 110)
    if base[3] == 0 or index < 2:
        return base
    mark = (lambda qx, qy: check_mark(qx, qy)) if index == 2 else (lambda qx, qy: 6 <= qx < 14 and 9 <= qy < 11)
    colour = over((236, 240, 244, coverage(mark, px, y)), base[:3] + (1.0,))
    return to_bytes(colour[:3] + (base[3] / 255.0,))


def tooltip_pixel(width, height, x, y):
    """The bubble in the upper 16 rows, the pointer below it at (8, 16),
    11 x 6, pointing down."""
    fill, edge = (50, 46), 16
    if y < 16:
        return framed_box(x, y, (0, 0, width, 16), 3.0, fill, edge, 62)
    if not 8 <= x < 19:
        return (0, 0, 0, 0)
    tip = lambda px, py: abs(px - 13.5) <= 5.5 - (py - 16)
    inner = lambda px, py: abs(px - 13.5) <= 4.2 - (py - 16)
    colour = over((fill[1], fill[1], fill[1] + 2, coverage(inner, x, y)), (edge, edge, edge + 2, 1.0))
    return to_bytes((colour[0], colour[1], colour[2], coverage(tip, x, y)))


def dialog_pixel(width, height, x, y):
    """A 34-pixel title bar over the body, one dark edge, a faint light line
    under the top edge and a hairline between bar and body."""
    value = framed_box(x, y, (0, 0, width, height), 3.0, (56, 46) if y < 34 else (34, 32), 12, 76)
    if y == 33 and 0 < x < width - 1:
        return (22, 22, 24, 255)
    return value


def dialog_shadow_pixel(width, height, x, y):
    """A soft shadow around a box inset by 40 pixels."""
    import math
    dx = max(40 - (x + 0.5), 0, (x + 0.5) - (width - 40))
    dy = max(40 - (y + 0.5), 0, (y + 0.5) - (height - 40))
    distance = math.hypot(dx, dy)
    return to_bytes((0, 0, 0, 0.55 * math.exp(-(distance / 14.0) ** 2)))


def group_pixel(title_rows):
    """A panel frame: title_rows lighter rows at the top over a darker body."""
    def paint(width, height, x, y):
        fill = (44, 40) if y < title_rows else (30, 30)
        return framed_box(x, y, (0, 0, width, height), 3.0, fill, 18, 56 if title_rows else None)
    return paint


def group_small_pixel(width, height, x, y):
    """An outline only, one grey line one pixel inside the image."""
    line = coverage(lambda px, py: inside_rounded(px, py, 1, 1, width - 1, height - 1, 3.0) and
                    not inside_rounded(px, py, 2, 2, width - 2, height - 2, 2.0), x, y)
    return to_bytes((70, 70, 74, line))


def group_separator_pixel(width, height, x, y):
    """A groove: a dark row over a light one."""
    return {2: (16, 16, 18, 255), 3: (58, 58, 62, 255)}.get(y, (0, 0, 0, 0))


def text_field_pixel(width, height, x, y):
    """A sunken well: nearly the panel's own grey inside a lighter edge, so
    that text, selection and caret stand out."""
    return framed_box(x, y, (0, 0, width, height), 3.0, (20, 24), 64)


WIDGET_PAINTERS = {
    "ButtonImage": button_pixel,
    "TextFieldImage": text_field_pixel,
    "RadioButtonImage": radio_button_pixel,
    "CheckboxImage": checkbox_pixel,
    "TooltipImage": tooltip_pixel,
    "Dialog": dialog_pixel,
    "DialogShadow": dialog_shadow_pixel,
    "GroupWithTitle": group_pixel(34),
    "GroupWithoutTitle": group_pixel(0),
    "GroupSmall": group_small_pixel,
    "GroupSeparator": group_separator_pixel,
}


def dropdown_pixel(width, height, x, y):
    """Two frames stacked: the closed box above, the open one (a lighter
    well with an accent edge) below."""
    frame = height // 2
    if y < frame:
        return framed_box(x, y, (0, 0, width, frame), 3.0, (30, 26), 70)
    return framed_box(x, y - frame, (0, 0, width, frame), 3.0, (38, 34), (0, 110, 176))


def triangle(px, py, pointing_down):
    """A 9 x 5 arrow head centred in a 15 x 12 frame."""
    depth = (py - 3.5) if pointing_down else (8.5 - py)
    return 0 <= depth <= 5 and abs(px - 7.5) <= 4.5 - 0.9 * depth


def dropdown_arrow_pixel(width, height, x, y):
    """Two frames side by side: the closed arrow pointing down, the open one up."""
    frame = width // 2
    down = x < frame
    share = coverage(lambda px, py: triangle(px, py, down), x % frame, y)
    return to_bytes((200, 204, 210, share))


def tree_progress_pixel(width, height, x, y):
    """The bar: columns 0 to 4 the filled accent part, from 5 on the dark
    track whose last 8 columns hold the cancel cross."""
    edge = y in (0, height - 1)
    if x < 5:
        return (0, 96, 160, 255) if edge else (0, 151, 242, 255)
    if edge or x == width - 1:
        return (70, 72, 76, 255)
    if x >= width - 8:
        cx, cy = width - 4.5, height / 2.0
        cross = coverage(lambda px, py: abs(abs(px - cx) - abs(py - cy)) <= 0.6 and abs(px - cx) <= 2.2, x, y)
        colour = over((220, 224, 228, cross), (34, 34, 38, 1.0))
        return to_bytes(colour)
    return (26, 26, 30, 255)


WIDGET_PAINTERS.update({
    "DropdownImage": dropdown_pixel,
    "DropdownArrowImage": dropdown_arrow_pixel,
    "TreeProgressImage": tree_progress_pixel,
})


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    point = (px, py)
    d1, d2, d3 = side(point, a, b), side(point, b, c), side(point, c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def tree_arrow(corners):
    """A light, smooth-edged triangle on a clear 22 x 20 cell: the expand
    arrows of tree rows."""
    def paint(width, height, x, y):
        share = coverage(lambda px, py: inside_triangle(px, py, *corners), x, y)
        return to_bytes((200, 200, 204, share))
    return paint


TREE_PAINTERS = {
    "TreeIconArrowRight": tree_arrow(((8.5, 5.5), (8.5, 14.5), (14.5, 10.0))),
    "TreeIconArrowDown": tree_arrow(((6.5, 7.5), (15.5, 7.5), (11.0, 13.5))),
    "TreeIconArrowLeft": tree_arrow(((13.5, 5.5), (13.5, 14.5), (7.5, 10.0))),
    "TreeIconArrowUp": tree_arrow(((6.5, 12.5), (15.5, 12.5), (11.0, 6.5))),
}
WIDGET_PAINTERS.update(TREE_PAINTERS)

def rows(name, width, height, kind):
    painter = PAINTERS.get(name) or WIDGET_PAINTERS.get(name)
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


# Tabs, their close marks and the frame drawn over menus and lists.
TAB_FRAMES = {0: {"fill": 28, "edge": 58, "top": 40, "bottom_edge": True},
              10: {"fill": 40, "edge": 74, "top": 62, "bottom_edge": False}}


def tab_pixel(width, height, x, y):
    """Two 10-pixel tab frames in the upper 26 rows (normal, then current:
    the current one opens into the page below it) and the page frame under
    them."""
    if y >= 26:
        return framed_box(x, y - 26, (0, 0, width, height - 26), 2.0, (40, 40), 74)
    if x >= 20:
        return (0, 0, 0, 0)
    frame = TAB_FRAMES[10 if x >= 10 else 0]
    px = x % 10
    if y == 0 and px in (0, 9):
        return (0, 0, 0, 0)
    if frame["bottom_edge"] and y == 25:
        return (74, 74, 78, 255)
    if px in (0, 9) or y == 0:
        return (frame["edge"], frame["edge"], frame["edge"] + 4, 255)
    if y == 1:
        return (frame["top"], frame["top"], frame["top"] + 2, 255)
    return (frame["fill"], frame["fill"], frame["fill"] + 2, 255)


def tab_close_pixel(width, height, x, y):
    """Two 8 x 8 crosses: a quiet grey one, and a white one on a red disc
    for the pointer over it."""
    hovered, px = x >= 8, x % 8

    def cross(qx, qy):
        for ax, ay, bx, by in ((2.0, 2.0, 6.0, 6.0), (6.0, 2.0, 2.0, 6.0)):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((qx - ax) * dx + (qy - ay) * dy) / (dx * dx + dy * dy)))
            if (qx - ax - t * dx) ** 2 + (qy - ay - t * dy) ** 2 <= 0.65 ** 2:
                return True
        return False
    mark = coverage(cross, px, y)
    if not hovered:
        return to_bytes((190, 190, 194, mark))
    disc = coverage(lambda qx, qy: (qx - 4.0) ** 2 + (qy - 4.0) ** 2 <= 4.0 ** 2, px, y)
    colour = over((255, 255, 255, mark), (196, 58, 48, disc))
    return to_bytes(colour)


def dropdown_list_pixel(width, height, x, y):
    """A one-pixel edge with a clear inside: drawn over the entries."""
    if x in (0, width - 1) or y in (0, height - 1):
        return (78, 78, 84, 255)
    return (0, 0, 0, 0)


WIDGET_PAINTERS.update({
    "TabImage": tab_pixel,
    "TabCloseImage": tab_close_pixel,
    "DropdownListImage": dropdown_list_pixel,
})


def reload_icon_pixel(width, height, x, y):
    """A circular arrow on a clear ground: a ring open at the upper right,
    its end carrying an arrowhead that points clockwise."""
    cx, cy = width / 2.0, height / 2.0

    def inside(px, py):
        dx, dy = px - cx, py - cy
        radius = math.hypot(dx, dy)
        angle = math.degrees(math.atan2(-dy, dx)) % 360
        if 3.6 <= radius <= 5.6 and not 10 <= angle <= 95:
            return True
        # The arrowhead at the ring's end at 95 degrees, pointing clockwise.
        tip = (cx + 4.6 * math.cos(math.radians(35)), cy - 4.6 * math.sin(math.radians(35)))
        left = (cx + 1.6 * math.cos(math.radians(95)), cy - 1.6 * math.sin(math.radians(95)))
        right = (cx + 7.8 * math.cos(math.radians(95)), cy - 7.8 * math.sin(math.radians(95)))
        return inside_triangle(px, py, tip, left, right)

    share = coverage(inside, x, y)
    return to_bytes((206, 208, 212, share))


WIDGET_PAINTERS.update({"IconReload": reload_icon_pixel})


# The browser's tree icons on clear 22 x 20 cells.
def icon_pixel(layers, x, y):
    """Paints (inside, (r, g, b)) layers bottom to top with smooth edges."""
    colour = (0, 0, 0, 0)
    for inside, rgb in layers:
        share = coverage(inside, x, y)
        if share > 0:
            colour = over(rgb + (share,), colour)
    return to_bytes(colour)


def box(left, top, right, bottom, radius=1.0):
    return lambda px, py: inside_rounded(px, py, left, top, right, bottom, radius)


def ring(outer, inner):
    return lambda px, py: outer(px, py) and not inner(px, py)


def hard_disk_pixel(width, height, x, y):
    return icon_pixel([(box(3, 6, 19, 15, 2), (150, 154, 160)), (box(4, 7, 18, 10, 1), (186, 190, 196)),
                       (box(15, 11.5, 17, 13.5, 1), (90, 200, 110))], x, y)


def folder_pixel(width, height, x, y):
    return icon_pixel([(box(3, 4, 10, 8, 1), (196, 160, 84)), (box(3, 6, 19, 16, 1.5), (214, 178, 98)),
                       (box(3, 8, 19, 9, 0.5), (236, 204, 130))], x, y)


def frame_layers(left, top, fill):
    edge = box(left, top, left + 12, top + 10, 1)
    return [(edge, (210, 212, 218)), (box(left + 1, top + 1, left + 11, top + 9, 0.5), fill),
            (lambda px, py: inside_triangle(px, py, (left + 2, top + 8.5), (left + 6, top + 4), (left + 10, top + 8.5)),
             (120, 170, 120))]


def single_frame_pixel(width, height, x, y):
    return icon_pixel(frame_layers(5, 5, (70, 110, 160)), x, y)


def multiple_frames_pixel(width, height, x, y):
    return icon_pixel(frame_layers(8, 2, (60, 90, 130)) + frame_layers(6, 5, (65, 100, 145)) +
                      frame_layers(4, 8, (70, 110, 160)), x, y)


def xml_file_pixel(width, height, x, y):
    page = lambda px, py: 6 <= px < 16 and 3 <= py < 17 and not (px - 12 > py - 3)
    corner = lambda px, py: inside_triangle(px, py, (12, 3), (16, 7), (12, 7))
    lines = lambda px, py: 8 <= px < 14 and int(py) in (9, 11, 13)
    return icon_pixel([(page, (200, 202, 208)), (corner, (150, 152, 158)), (lines, (90, 110, 150))], x, y)


def clip_broken_pixel(width, height, x, y):
    crack = lambda px, py: abs((px - 5) * 0.8 - (py - 3)) < 1.1 and 5 <= px <= 17
    return icon_pixel(frame_layers(5, 5, (70, 110, 160)) + [(crack, (220, 60, 50))], x, y)


WIDGET_PAINTERS.update({
    "TreeIconHardDisk": hard_disk_pixel,
    "TreeIconFolder": folder_pixel,
    "TreeIconSingleFrame": single_frame_pixel,
    "TreeIconMultipleFrames": multiple_frames_pixel,
    "TreeIconGenericXmlFile": xml_file_pixel,
    "TreeIconClipBroken": clip_broken_pixel,
})


def warning_pixel(width, height, x, y):
    """An amber warning triangle with a dark exclamation mark, as large as
    the image allows (every warning icon, whatever its size)."""
    side = min(width - 1.0, (height - 1.0) / 0.866)
    cx, top = width / 2.0, (height - side * 0.866) / 2.0
    bottom = top + side * 0.866
    corners = ((cx, top), (cx - side / 2, bottom), (cx + side / 2, bottom))
    bar_half = max(0.6, side * 0.045)
    bar = lambda px, py: abs(px - cx) <= bar_half and top + side * 0.30 <= py <= top + side * 0.62
    dot = lambda px, py: (px - cx) ** 2 + (py - (top + side * 0.72)) ** 2 <= (bar_half * 1.2) ** 2
    return icon_pixel([(lambda px, py: inside_triangle(px, py, *corners), (236, 178, 52)),
                       (bar, (40, 30, 12)), (dot, (40, 30, 12))], x, y)


WIDGET_PAINTERS.update({name: warning_pixel for name in (
    "IconWarningSmall", "IconWarningLarge", "IconWarningTriangleLarge", "IconWarningTriangleSmall")})


# Block letters of the clip badges, three cells wide and five high.
BADGE_LETTERS = {
    "R": ("111", "101", "110", "101", "101"),
    "A": ("010", "101", "111", "101", "101"),
    "W": ("101", "101", "111", "111", "101"),
    "P": ("111", "101", "111", "100", "100"),
    "O": ("111", "101", "101", "101", "111"),
}


def clip_badge(text, fill):
    """A rounded badge in the clip kind's colour with its short name in
    white block letters of two-pixel cells: the tag after a clip's name."""
    cell, gap = 2, 2
    text_width = len(text) * 3 * cell + (len(text) - 1) * gap

    def paint(width, height, x, y):
        def in_badge(px, py):
            rx = min(px, width - px)
            ry = min(py, height - py)
            if rx >= 3 or ry >= 3:
                return True
            return (3 - rx) ** 2 + (3 - ry) ** 2 <= 9

        def in_text(px, py):
            left = (width - text_width) // 2
            top = (height - 5 * cell) // 2
            column = math.floor(px - left)
            row = math.floor((py - top) / cell)
            if column < 0 or row < 0 or row >= 5 or column >= text_width:
                return False
            letter, offset = divmod(column, 3 * cell + gap)
            if offset >= 3 * cell:
                return False
            return BADGE_LETTERS[text[letter]][row][offset // cell] == "1"

        badge = (fill[0], fill[1], fill[2], coverage(in_badge, x, y))
        ink = (255, 255, 255, 1.0 if in_text(x + 0.5, y + 0.5) else 0.0)
        return to_bytes(over(ink, badge) if badge[3] > 0 else badge)

    return paint


WIDGET_PAINTERS.update({
    "KovarawClip": clip_badge("RAW", (196, 76, 44)),
    "ProResClip": clip_badge("PRO", (52, 118, 190)),
})


# The browser's view switch: four 40-pixel frames (normal, hover, checked,
# pressed), each a rounded button with the mode's picture: text rows for the
# list, thumbnails beside rows for previews.
VIEW_FRAMES = [((58, 44), 78), ((72, 56), 92), ((34, 90, 150), (26, 70, 120)), ((34, 28), 70)]


def view_button(thumbnails):
    def paint(width, height, x, y):
        frame_width = width // len(VIEW_FRAMES)
        state = min(x // frame_width, len(VIEW_FRAMES) - 1)
        local = x - state * frame_width
        fill, edge = VIEW_FRAMES[state]
        if isinstance(fill[0], int) and len(fill) == 2:
            back = framed_box(local, y, (1, 1, frame_width - 1, height - 1), 3, fill, edge)
        else:
            back = framed_box(local, y, (1, 1, frame_width - 1, height - 1), 3, (fill, edge), (20, 50, 90))
        mark = (0, 0, 0, 0)
        rows_y = (8, 13, 18) if not thumbnails else (8, 16)
        for top in rows_y:
            if thumbnails:
                square = coverage(box(11, top, 17, top + 5, 0.5), local, y)
                line = coverage(box(19, top + 1.5, 29, top + 3.5, 0.5), local, y)
            else:
                square = coverage(box(11, top, 13, top + 2, 0.3), local, y)
                line = coverage(box(15, top, 29, top + 2, 0.3), local, y)
            share = max(square, line)
            if share > 0:
                mark = over((226, 228, 232, share), mark)
        r, g, b, a = back
        base = (r, g, b, a / 255)
        return to_bytes(over(mark, base) if base[3] > 0 else mark)
    return paint


WIDGET_PAINTERS.update({
    "ButtonTreeViewNormal": view_button(False),
    "ButtonTreeViewListThumbs": view_button(True),
})


def header_pixel(width, height, x, y):
    """The strip across the top of the main window: a dark vertical ramp
    with a thin accent line at its foot, and three overlapping primaries at
    the left end. Columns 300 to 399 stay the same from left to right, as
    they are stretched over the window's width."""
    shade = 40 - (18 * y) // max(1, height - 1)
    if y >= height - 2:
        base = (46, 120, 150, 1.0)
    else:
        base = (shade, shade, shade + 2, 1.0)
    for cx, cy, tint in ((30, 25, (200, 60, 60)), (42, 25, (60, 190, 80)), (36, 35, (70, 110, 220))):
        share = coverage(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= 100, x, y)
        if share > 0:
            base = over(tint + (0.55 * share,), base)
    return to_bytes(base)


def toolbar_background_pixel(width, height, x, y):
    """The viewer toolbar's strip: a soft ramp between a light top edge and
    a dark bottom edge; its middle columns repeat."""
    if y == 0:
        value = 70
    elif y == height - 1:
        value = 16
    else:
        value = 44 - (14 * y) // max(1, height - 1)
    return (value, value, value + 1, 255)


WIDGET_PAINTERS.update({
    "WindowHeaderLMR": header_pixel,
    "ViewerToolbarImage": toolbar_background_pixel,
})


# The player toolbar and the timeline. Transport buttons carry a light glyph
# on a rounded box, one frame per state bit of their mask (normal, mouse
# over, mouse over while checked, checked, pressed); checked frames are
# blue, so the mode in force reads at a glance.
TRANSPORT_STATE_FILLS = {
    0x01: ((60, 48), 22, (200, 202, 208)),
    0x02: ((74, 60), 26, (236, 238, 242)),
    0x04: (((26, 100, 156), (18, 78, 124)), (6, 40, 66), (246, 248, 252)),
    0x08: (((18, 84, 132), (12, 66, 106)), (4, 34, 56), (236, 240, 246)),
    0x10: ((36, 42), 18, (180, 182, 188)),
}


def triangle_pointing(left, right, cy, half, pointing_right):
    tip, base = (right, left) if pointing_right else (left, right)
    return lambda px, py: inside_triangle(px, py, (base, cy - half), (base, cy + half), (tip, cy))


def transport_glyphs(kind, cx, cy):
    """The shapes of a transport glyph centred on (cx, cy)."""
    bar = lambda x0: box(x0, cy - 6, x0 + 2.2, cy + 6, 0.3)
    if kind == "play":
        return [triangle_pointing(cx - 4.5, cx + 6, cy, 6.5, True)]
    if kind == "reverse":
        return [triangle_pointing(cx - 6, cx + 4.5, cy, 6.5, False)]
    if kind == "stop":
        return [box(cx - 5, cy - 5, cx + 5, cy + 5, 0.8)]
    if kind == "frame_forward":
        return [triangle_pointing(cx - 6, cx + 3, cy, 6, True), bar(cx + 3.5)]
    if kind == "frame_reverse":
        return [bar(cx - 5.7), triangle_pointing(cx - 3, cx + 6, cy, 6, False)]
    if kind == "goto_in":
        return [bar(cx - 8), box(cx - 8, cy - 6, cx - 4.5, cy - 4.2, 0.3), box(cx - 8, cy + 4.2, cx - 4.5, cy + 6, 0.3),
                triangle_pointing(cx - 3, cx + 7, cy, 5.5, False)]
    if kind == "goto_out":
        return [triangle_pointing(cx - 7, cx + 3, cy, 5.5, True), bar(cx + 5.8),
                box(cx + 4.5, cy - 6, cx + 8, cy - 4.2, 0.3), box(cx + 4.5, cy + 4.2, cx + 8, cy + 6, 0.3)]
    if kind == "once":
        return [box(cx - 8, cy - 1, cx + 3, cy + 1, 0.3), triangle_pointing(cx + 2, cx + 7, cy, 4, True),
                box(cx + 7.5, cy - 6, cx + 9.5, cy + 6, 0.3)]
    # "loop": a ring open at its top right, its end an arrow head.
    outer, inner = 7.5, 5.3

    def arc(px, py):
        dx, dy = px - cx, py - cy
        radius = (dx * dx + dy * dy) ** 0.5
        return inner <= radius <= outer and not (dx > 0 and dy < 0 and -dy < dx * 1.6)
    return [arc, lambda px, py: inside_triangle(px, py, (cx + 2, cy - 9.5), (cx + 2, cy - 3.2), (cx + 6.5, cy - 6.4))]


def transport_button(kind, mask):
    states = [bit for bit in (0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x100) if mask & bit]

    def paint(width, height, x, y):
        frame = width // len(states)
        state = states[min(x // frame, len(states) - 1)]
        local = x - (x // frame) * frame
        fill, edge, ink = TRANSPORT_STATE_FILLS.get(state, TRANSPORT_STATE_FILLS[0x01])
        r, g, b, a = framed_box(local, y, (1, 1, frame - 1, height - 1), 3, fill, edge)
        colour = (r, g, b, a / 255)
        share = 0.0
        glyphs = kind if callable(kind) else lambda cx, cy: transport_glyphs(kind, cx, cy)
        for shape in glyphs(frame / 2.0, height / 2.0):
            share = max(share, coverage(shape, local, y))
        if share > 0 and colour[3] > 0:
            colour = over(ink + (share,), colour)
        return to_bytes(colour)
    return paint


def strip_pixel(top_grey, bottom_grey, edge_grey):
    """A panel strip: a vertical grey ramp with a darker first and last row,
    the same in every column so that it stretches cleanly."""
    def paint(width, height, x, y):
        if y == 0 or y == height - 1:
            return (edge_grey, edge_grey, edge_grey + 2, 255)
        level = top_grey + (bottom_grey - top_grey) * y / max(1, height - 1)
        return to_bytes((level, level, level + 2, 1.0))
    return paint


def timeline_track_pixel(width, height, x, y):
    """Upper half: the whole clip as a dark groove; lower half: the in-out
    range as a blue bar. Caps of 5 columns at both ends."""
    half = height // 2
    if y < half:
        return framed_box(x, y, (0, 3, width, half - 3), 3, (30, 36), 16)
    return framed_box(x, y - half, (0, 3, width, half - 3), 3, ((38, 122, 188), (24, 92, 150)), (10, 50, 84))


def playhead_pixel(width, height, x, y):
    cx = width / 2.0
    return icon_pixel([(lambda px, py: inside_triangle(px, py, (1, 1), (width - 1, 1), (cx, 9)), (236, 150, 40)),
                       (box(cx - 1, 6, cx + 1, height - 1, 0.3), (236, 150, 40))], x, y)


def in_out_marker_pixel(width, height, x, y):
    """The in bracket in the left half, the out bracket in the right one."""
    half = width // 2
    ink = (214, 216, 222)
    if x < half:
        layers = [(box(2, 2, 4.5, height - 2, 0.3), ink), (box(2, 2, 10, 4.5, 0.3), ink),
                  (box(2, height - 4.5, 10, height - 2, 0.3), ink)]
    else:
        right = width - 2
        layers = [(box(right - 2.5, 2, right, height - 2, 0.3), ink), (box(right - 8, 2, right, 4.5, 0.3), ink),
                  (box(right - 8, height - 4.5, right, height - 2, 0.3), ink)]
    return icon_pixel(layers, x, y)


def timeline_label_pixel(width, height, x, y):
    return framed_box(x, y, (0, 0, width, height), 3, (22, 26), 58)


WIDGET_PAINTERS.update({
    "ButtonTimelineToolbarGotoIn": transport_button("goto_in", 0x13),
    "ButtonTimelineToolbarFrameReverse": transport_button("frame_reverse", 0x13),
    "ButtonTimelineToolbarPlayReverse": transport_button("reverse", 0x1f),
    "ButtonTimelineToolbarStop": transport_button("stop", 0x1b),
    "ButtonTimelineToolbarPlayForward": transport_button("play", 0x1f),
    "ButtonTimelineToolbarFrameForward": transport_button("frame_forward", 0x13),
    "ButtonTimelineToolbarGotoOut": transport_button("goto_out", 0x13),
    "TimelineLoopOff": transport_button("once", 0x0b),
    "TimelineLoopSequence": transport_button("loop", 0x0b),
    "TimelineToolbarImage": strip_pixel(50, 40, 24),
    "TimelineImage": strip_pixel(34, 30, 24),
    "TimelineClipImageLMR": timeline_track_pixel,
    "TimelineClipPlayheadImage": playhead_pixel,
    "TimelineClipInOutImage": in_out_marker_pixel,
    "TimelineLabelImage": timeline_label_pixel,
})


def near_segment(px, py, a, b, half_width):
    """Whether the point lies within half_width of the segment a-b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy)))
    return (px - a[0] - t * dx) ** 2 + (py - a[1] - t * dy) ** 2 <= half_width ** 2


def strip_slider(ramp):
    """A strip slider's skin: the track (top 11 rows, all but the last 13
    columns) in ramp(t) colours from t = 0 at its left end to 1 at its right;
    the 13-pixel handle is a light grip with a dark centre line."""
    def paint(width, height, x, y):
        track_length = width - 13
        if x < track_length:
            if y >= 11:
                return (0, 0, 0, 0)
            groove = lambda px, py: inside_rounded(px, py, 1, 3, track_length - 1, 9, 3.0)
            share = coverage(groove, x, y)
            if share == 0:
                return (0, 0, 0, 0)
            rgb = ramp(x / float(track_length - 1))
            edge = coverage(lambda px, py: groove(px, py) and not inside_rounded(px, py, 2, 4, track_length - 2, 8,
                                                                               2.0), x, y)
            colour = over((14, 14, 16, edge / share), (rgb[0], rgb[1], rgb[2], 1.0))
            return to_bytes((colour[0], colour[1], colour[2], share))
        hx = x - track_length
        body = coverage(lambda px, py: inside_rounded(px, py, 2, 1, 11, 21, 2.5), hx, y)
        if body == 0:
            return (0, 0, 0, 0)
        inner = coverage(lambda px, py: inside_rounded(px, py, 3, 2, 10, 20, 1.5), hx, y)
        value = 206 - 3 * y
        colour = over((value, value, value + 2, inner / body), (30, 30, 32, 1.0))
        if hx == 6 and 4 <= y <= 17:
            colour = (60, 60, 64, 1.0)
        return to_bytes((colour[0], colour[1], colour[2], body))
    return paint


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


SLIDER_GREY = (96, 96, 98)


def hue_slider(hue):
    """From grey at no saturation to the hue at full saturation."""
    return strip_slider(lambda t: mix(SLIDER_GREY, hue, t))


def saturation_ramp(t):
    """From grey to a full spectrum: more colour to the right."""
    import colorsys
    spectrum = tuple(255 * v for v in colorsys.hsv_to_rgb(t * 0.83, 0.8, 0.9))
    return mix(SLIDER_GREY, spectrum, t)


WIDGET_PAINTERS.update({
    "SliderLuminanceImage": strip_slider(lambda t: mix((40, 40, 42), (232, 232, 234), t)),
    "SliderSaturationImage": strip_slider(saturation_ramp),
    "SliderRedImageLMR": hue_slider((214, 56, 48)),
    "SliderYellowImageLMR": hue_slider((226, 204, 52)),
    "SliderGreenImageLMR": hue_slider((64, 186, 72)),
    "SliderCyanImageLMR": hue_slider((56, 194, 206)),
    "SliderBlueImageLMR": hue_slider((58, 96, 222)),
    "SliderMagentaImageLMR": hue_slider((204, 64, 196)),
})


def cube_icon(px, py, cx, cy):
    """A wire cube: front square and the back square up and to the right."""
    s, d = 22.0, 9.0
    fl, ft = cx - s / 2 - d / 2, cy - s / 2 + d / 2
    front = [(fl, ft), (fl + s, ft), (fl + s, ft + s), (fl, ft + s)]
    back = [(x + d, y - d) for x, y in front]
    edges = [(front[i], front[(i + 1) % 4]) for i in range(4)] + [(back[i], back[(i + 1) % 4]) for i in range(4)]
    edges += [(front[i], back[i]) for i in range(4)]
    return any(near_segment(px, py, a, b, 0.9) for a, b in edges)


def curve_icon(px, py, cx, cy):
    """A tone curve in a frame: toe, straight part, shoulder."""
    import math
    s = 30.0
    left, top = cx - s / 2, cy - s / 2
    frame = [((left, top + s), (left + s, top + s)), ((left, top), (left, top + s))]
    if any(near_segment(px, py, a, b, 0.6) for a, b in frame):
        return True
    points = []
    for i in range(25):
        t = i / 24.0
        v = (1 - math.cos(math.pi * t)) / 2
        points.append((left + s * t, top + s - s * (0.15 * t + 0.85 * v)))
    return any(near_segment(px, py, points[i], points[i + 1], 1.0) for i in range(24))


def mode_button(icon):
    """Four frames: normal, checked (accent), disabled, disabled and checked,
    each a rounded button with the icon in its upper part."""
    frames = [((60, 50), 22, (210, 212, 216), 1.0), (((22, 96, 150), (12, 66, 106)), (4, 34, 56), (236, 240, 244), 1.0),
              ((60, 50), 22, (210, 212, 216), 0.45), (((22, 96, 150), (12, 66, 106)), (4, 34, 56), (236, 240, 244), 0.45)]

    def paint(width, height, x, y):
        frame_width = width // 4
        state = min(x // frame_width, 3)
        fill, edge, ink, alpha = frames[state]
        local = x - state * frame_width
        back = framed_box(local, y, (6, 4, frame_width - 6, height - 4), 5.0, fill, edge)
        if back[3] == 0:
            return back
        mark = coverage(lambda px, py: icon(px, py, frame_width / 2.0, height / 2.0), local, y)
        colour = over((ink[0], ink[1], ink[2], mark), (back[0], back[1], back[2], 1.0))
        return to_bytes((colour[0], colour[1], colour[2], back[3] / 255.0 * alpha))
    return paint


def trashcan_pixel(width, height, x, y):
    """Two frames: normal and pressed; a small bin with its lid."""
    frame_width = width // 2
    pressed = x >= frame_width
    local = x % frame_width
    back = framed_box(local, y, (0, 0, frame_width, height), 3.0, (36, 42) if pressed else (62, 50), 18 if pressed else 22)
    if back[3] == 0:
        return back
    cx = frame_width / 2.0
    shapes = [((cx - 6, 5.5), (cx + 6, 5.5)), ((cx - 2, 3.5), (cx + 2, 3.5)), ((cx - 4.5, 7), (cx - 3.5, 16)),
              ((cx + 4.5, 7), (cx + 3.5, 16)), ((cx - 3.5, 16), (cx + 3.5, 16)), ((cx - 1.5, 9), (cx - 1.5, 14)),
              ((cx + 1.5, 9), (cx + 1.5, 14))]
    mark = coverage(lambda px, py: any(near_segment(px, py, a, b, 0.7) for a, b in shapes), local, y)
    colour = over((214, 216, 220, mark), (back[0], back[1], back[2], 1.0))
    return to_bytes((colour[0], colour[1], colour[2], back[3] / 255.0))


def browse_button_pixel(width, height, x, y):
    """Two frames: normal and pressed; an open folder, the sign for
    choosing a file or folder."""
    frame_width = width // 2
    pressed = x >= frame_width
    local = x % frame_width
    back = framed_box(local, y, (0, 0, frame_width, height), 3.0, (36, 42) if pressed else (62, 50), 18 if pressed else 22)
    if back[3] == 0:
        return back
    cx, cy = frame_width / 2.0, height / 2.0
    tab = box(cx - 8, cy - 6, cx - 2, cy - 3, 1)
    folder = box(cx - 8, cy - 4, cx + 8, cy + 6, 1.5)
    flap = lambda px, py: inside_triangle(px, py, (cx - 6, cy - 1), (cx + 9, cy - 1), (cx + 8, cy + 6)) or \
        inside_triangle(px, py, (cx - 6, cy - 1), (cx + 8, cy + 6), (cx - 8, cy + 6))
    colour = (back[0], back[1], back[2], 1.0)
    for shape, ink in ((tab, (196, 160, 84)), (folder, (196, 160, 84)), (flap, (236, 204, 130))):
        share = coverage(shape, local, y)
        if share > 0:
            colour = over(ink + (share,), colour)
    return to_bytes((colour[0], colour[1], colour[2], back[3] / 255.0))


WIDGET_PAINTERS.update({
    "ButtonFileLocatorImage": browse_button_pixel,
    "Button3dLutLMR": mode_button(cube_icon),
    "ButtonVideoLookLMR": mode_button(curve_icon),
    "ButtonTrashcan": trashcan_pixel,
})


# The viewer toolbar: the transport buttons' frames with the toolbar's own
# glyphs; disabled frames are dim. Display modes carry their name in block
# letters of two-pixel cells.
TRANSPORT_STATE_FILLS[0x80] = ((40, 34), 20, (104, 106, 110))

TOOLBAR_LETTERS = dict(BADGE_LETTERS, **{
    "N": ("101", "111", "111", "111", "101"), "C": ("111", "100", "100", "100", "111"),
    "E": ("111", "100", "110", "100", "111"), "L": ("100", "100", "100", "100", "111"),
    "K": ("101", "101", "110", "101", "101"), "D": ("110", "101", "101", "101", "110"),
    "I": ("111", "010", "010", "010", "111"), "Q": ("111", "101", "101", "111", "001"),
    "H": ("101", "101", "111", "101", "101"), "G": ("111", "100", "101", "101", "111"),
    "0": ("111", "101", "101", "101", "111"), "2": ("111", "001", "111", "100", "111"),
    "3": ("111", "001", "111", "001", "111"), "5": ("111", "100", "111", "001", "111"),
    "6": ("111", "100", "111", "101", "111"), "7": ("111", "001", "010", "010", "010"),
    "9": ("111", "101", "111", "001", "111"), "1": ("010", "110", "010", "010", "111"),
    ":": ("000", "010", "000", "010", "000"),
})


def block_text(text, cx, cy, cell=2, gap=2):
    """The text in block letters centred on (cx, cy)."""
    width = len(text) * 3 * cell + (len(text) - 1) * gap
    left, top = round(cx - width / 2.0), round(cy - 5 * cell / 2.0)

    def inside(px, py):
        column, row = math.floor(px - left), math.floor((py - top) / cell)
        if column < 0 or row < 0 or row >= 5 or column >= width:
            return False
        letter, offset = divmod(column, 3 * cell + gap)
        return offset < 3 * cell and TOOLBAR_LETTERS[text[letter]][row][offset // cell] == "1"
    return inside


def magnifier(sign):
    def glyphs(cx, cy):
        lx, ly = cx - 2, cy - 2
        shapes = [lambda px, py: 4.2 ** 2 <= (px - lx) ** 2 + (py - ly) ** 2 <= 6 ** 2,
                  lambda px, py: near_segment(px, py, (lx + 4.5, ly + 4.5), (cx + 7, cy + 7), 1.3),
                  box(lx - 2.5, ly - 0.8, lx + 2.5, ly + 0.8, 0.2)]
        if sign == "+":
            shapes.append(box(lx - 0.8, ly - 2.5, lx + 0.8, ly + 2.5, 0.2))
        return shapes
    return glyphs


def fit_corners(cx, cy):
    shapes = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            x0, y0 = cx + sx * 8, cy + sy * 6
            shapes.append(box(min(x0, x0 - sx * 5), min(y0, y0 - sy * 1.6), max(x0, x0 - sx * 5),
                              max(y0, y0 - sy * 1.6), 0.2))
            shapes.append(box(min(x0, x0 - sx * 1.6), min(y0, y0 - sy * 4), max(x0, x0 - sx * 1.6),
                              max(y0, y0 - sy * 4), 0.2))
    return shapes


def picker(cx, cy):
    return [lambda px, py: near_segment(px, py, (cx - 6, cy + 6), (cx + 2, cy - 2), 1.4),
            lambda px, py: near_segment(px, py, (cx + 1, cy - 5), (cx + 5, cy - 1), 1.6),
            lambda px, py: (px - cx - 4.5) ** 2 + (py - cy + 4.5) ** 2 <= 3.2 ** 2]


def camera(cx, cy):
    body = box(cx - 8, cy - 4, cx + 8, cy + 6, 1.5)
    lens = lambda px, py: (px - cx) ** 2 + (py - cy - 1) ** 2 <= 3.6 ** 2
    return [lambda px, py: body(px, py) and not lens(px, py), box(cx - 3, cy - 6.5, cx + 3, cy - 3.5, 0.8),
            lambda px, py: (px - cx) ** 2 + (py - cy - 1) ** 2 <= 1.8 ** 2]


def brush(cx, cy):
    return [lambda px, py: near_segment(px, py, (cx + 7, cy - 7), (cx - 1, cy + 1), 1.3),
            lambda px, py: near_segment(px, py, (cx - 2, cy + 2), (cx - 6, cy + 6), 2.6)]


def text_lines(cx, cy):
    return [box(cx - 7, cy - 6, cx - 4.5, cy - 3.5, 0.3), box(cx - 3, cy - 6, cx + 7, cy - 3.5, 0.3),
            box(cx - 7, cy - 1.2, cx - 4.5, cy + 1.3, 0.3), box(cx - 3, cy - 1.2, cx + 5, cy + 1.3, 0.3),
            box(cx - 7, cy + 3.5, cx - 4.5, cy + 6, 0.3), box(cx - 3, cy + 3.5, cx + 7, cy + 6, 0.3)]


def labelled(text):
    return lambda cx, cy: [block_text(text, cx, cy)]


def info_icon(fill):
    def paint(width, height, x, y):
        c = (width / 2.0, height / 2.0)
        return icon_pixel([(lambda px, py: (px - c[0]) ** 2 + (py - c[1]) ** 2 <= 7.5 ** 2, fill),
                           (box(c[0] - 1, c[1] - 1.5, c[0] + 1, c[1] + 5, 0.3), (245, 246, 248)),
                           (box(c[0] - 1, c[1] - 5, c[0] + 1, c[1] - 3, 0.8), (245, 246, 248))], x, y)
    return paint


WIDGET_PAINTERS.update({
    "ButtonToolbarZoomPlus": transport_button(magnifier("+"), 0x13),
    "ButtonToolbarZoomMinus": transport_button(magnifier("-"), 0x13),
    "ButtonToolbarZoom100": transport_button(labelled("1:1"), 0x1b),
    "ButtonToolbarZoomFit": transport_button(fit_corners, 0x1b),
    "ButtonToolbarPicker": transport_button(picker, 0x9f),
    "ButtonToolbarSnapshot": transport_button(camera, 0x13),
    "ButtonToolbarBrush": transport_button(brush, 0x1f),
    "ButtonToolbarMetaData": transport_button(text_lines, 0x1f),
    "ButtonToolbarNacreLMR": transport_button(labelled("NACRE"), 0x9f),
    "ButtonToolbarLookLMR": transport_button(labelled("LOOK"), 0x9f),
    "ButtonToolbar709LMR": transport_button(labelled("709"), 0x9f),
    "ButtonToolbar2020LMR": transport_button(labelled("2020"), 0x9f),
    "ButtonToolbarDCIP3LMR": transport_button(labelled("DCI"), 0x9f),
    "ButtonToolbarDCID65LMR": transport_button(labelled("D65"), 0x9f),
    "ButtonToolbarDCID60LMR": transport_button(labelled("D60"), 0x9f),
    "ButtonToolbar2100PQLMR": transport_button(labelled("PQ"), 0x9f),
    "ButtonToolbar2100HLGLMR": transport_button(labelled("HLG"), 0x9f),
    "IconInfoSmallGray": info_icon((120, 122, 128)),
    "IconInfoSmallBlue": info_icon((30, 132, 220)),
})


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
