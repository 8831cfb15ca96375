"""Line formatting shared by the text formats.

Tables come as flat sequences of outputs r, g, b, r, g, b ...; they are
formatted a block of lines at a time, which keeps a 65-point export fast.
"""

import os

_BLOCK = 3 * 65


def title(path):
    """The file name without its extension, fit for a quoted keyword value:
    no double quotes, no line breaks or other control characters."""
    stem = os.path.splitext(os.path.basename(path))[0]
    return "".join("'" if c == '"' else " " if ord(c) < 32 or ord(c) == 127 else c
                   for c in stem)


def lines(items, ending="\n"):
    """The items joined, each followed by the line ending."""
    return "".join(item + ending for item in items)


def table(values, line, before="", after=""):
    """The flat values formatted with the three-value line pattern, between
    the texts before and after (joined here with the table's blocks rather
    than added to the whole table, which would copy it again).

    The numbers are formatted into bytes, which takes Python about half as
    long as formatting text; each block is decoded at once, so that its bytes
    are reused for the next and the table is copied whole only once."""
    single = line.encode("ascii")
    pattern = single * (_BLOCK // 3)
    parts = [before]
    whole = len(values) - len(values) % _BLOCK
    for start in range(0, whole, _BLOCK):
        parts.append((pattern % tuple(values[start:start + _BLOCK])).decode("ascii"))
    for start in range(whole, len(values), 3):
        parts.append((single % tuple(values[start:start + 3])).decode("ascii"))
    parts.append(after)
    return "".join(parts)


def float_lines(values, ending="\n", before="", after=""):
    """One line of three outputs with six decimals per point."""
    return table(values, "%.6f %.6f %.6f" + ending, before, after)


def int_lines(values, maximum, ending="\n", before="", after=""):
    """One line of three integer codes (0..maximum) per point, rounded and
    clamped."""
    return table(codes(values, maximum), "%d %d %d" + ending, before, after)


def codes(values, maximum):
    """The values in 0..1 as integer codes in 0..maximum, rounded, clamped.

    Clamped before they are scaled: a huge finite value times the maximum
    would overflow to infinity, which has no integer code."""
    return list(map(round, map(float(maximum).__mul__, clamped(values))))


def clamped(values, low=0.0, high=1.0):
    return [low if v < low else high if v > high else v for v in values]


def grid_codes(size, maximum):
    """The input code of each grid step on an integer scale 0..maximum."""
    return codes([i / (size - 1) for i in range(size)], maximum)
