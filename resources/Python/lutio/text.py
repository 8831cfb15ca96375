"""Line formatting shared by the text formats.

Tables come as blocks of flat outputs r, g, b, r, g, b ... (see
``Lattice``); a document is the bytes of its pieces in order: the text
before the table, each block of lines, the text after it.  A block is
formatted by one ``%`` over a repeated line pattern and handed on as bytes,
so a large table is neither decoded nor joined into one text before it is
written.
"""

import os


def title(path):
    """The file name without its extension, fit for a quoted keyword value:
    no double quotes, no line breaks or other control characters."""
    stem = os.path.splitext(os.path.basename(path))[0]
    return "".join("'" if c == '"' else " " if ord(c) < 32 or ord(c) == 127 else c
                   for c in stem)


def lines(items, ending="\n"):
    """The items joined, each followed by the line ending."""
    return "".join(item + ending for item in items)


def table(blocks, line, before="", after=""):
    """The document's pieces (bytes): the text before, the blocks of flat
    values formatted with the three-value line pattern, the text after."""
    yield before.encode("utf-8")
    single = line.encode("ascii")
    pattern, length = b"", 0
    for block in blocks:
        if len(block) != length:
            length = len(block)
            pattern = single * (length // 3)
        yield pattern % tuple(block)
    yield after.encode("utf-8")


def float_lines(blocks, ending="\n", before="", after=""):
    """One line of three outputs with six decimals per point."""
    return table(blocks, "%.6f %.6f %.6f" + ending, before, after)


def int_lines(blocks, maximum, ending="\n", before="", after=""):
    """One line of three integer codes (0..maximum) per point, rounded and
    clamped."""
    return table((codes(block, maximum) for block in blocks), "%d %d %d" + ending,
                 before, after)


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
