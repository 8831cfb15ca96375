"""Line formatting shared by the text formats."""


def lines(items, ending="\n"):
    """The items joined, each followed by the line ending."""
    return "".join(item + ending for item in items)


def float_lines(points, ending="\n"):
    """One line of three outputs with six decimals per point."""
    line = "%.6f %.6f %.6f" + ending
    return "".join([line % point for point in points])


def int_lines(points, maximum, ending="\n", separator=" "):
    """One line of three integer codes (0..maximum) per point."""
    line = separator.join(("%d",) * 3) + ending
    return "".join([line % _codes(point, maximum) for point in points])


def _codes(point, maximum):
    return tuple(quantise(v, maximum) for v in point)


def quantise(value, maximum):
    """The value in 0..1 as an integer code in 0..maximum, rounded, clamped."""
    code = round(value * maximum)
    return 0 if code < 0 else maximum if code > maximum else code


def grid_codes(size, maximum):
    """The input code of each grid step on an integer scale 0..maximum."""
    return [quantise(i / (size - 1), maximum) for i in range(size)]
