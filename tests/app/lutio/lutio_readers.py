"""Readers of the export formats that OpenColorIO does not read (or reads
only by accident of a lenient parser), each written from the format's
published description and strict about it.  Each returns
{(i, j, k): (r, g, b)} keyed by the grid indices of red, green and blue."""

import subprocess
import xml.etree.ElementTree as ElementTree


class FormatError(AssertionError):
    pass


def _check(condition, message):
    if not condition:
        raise FormatError(message)


def _grid(values, n, red_fastest):
    _check(len(values) == n ** 3, "%d points, %d expected" % (len(values), n ** 3))
    result = {}
    for index, value in enumerate(values):
        fast, middle, slow = index % n, (index // n) % n, index // (n * n)
        key = (fast, middle, slow) if red_fastest else (slow, middle, fast)
        result[key] = value
    return result


def read_canon(path, n):
    """Canon .clut: keyword lines, then tab-separated floats in 0..1 of at
    most ten characters; order "top" is red fastest."""
    with open(path, "rb") as stream:
        raw = stream.read()
    _check(all(b < 128 for b in raw), "not ASCII")
    keywords, values = {}, []
    for line in raw.decode("ascii").split("\n"):
        if not line or line.startswith("#"):
            continue
        if line[0].isalpha():
            key, _, value = line.partition(" ")
            _check(key not in keywords, "repeated keyword " + key)
            keywords[key] = value
            continue
        fields = line.split("\t")
        _check(len(fields) == 3, "not three tab-separated values: %r" % line)
        for field in fields:
            _check(len(field) <= 10, "value longer than ten characters: " + field)
        point = tuple(float(field) for field in fields)
        _check(all(0.0 <= v <= 1.0 for v in point), "value outside 0..1")
        values.append(point)
    _check(keywords.get("type") == "gamut", "type")
    _check(keywords.get("size") == str(n), "size")
    _check(keywords.get("bit", "32F") == "32F", "bit")
    _check(keywords.get("interval", "Equal") == "Equal", "interval")
    _check(len(keywords.get("name", "")) <= 24, "name longer than 24 characters")
    order = keywords.get("order", "top")
    _check(order in ("top", "bottom"), "order")
    return _grid(values, n, red_fastest=order == "top")


def read_clipster(path, n):
    """Clipster XML: well-formed (xmllint), <LUT3D name N BitDepth> with one
    <values> child of N**3 integer triples in ascending node order."""
    subprocess.run(["xmllint", "--noout", path], check=True)
    root = ElementTree.parse(path).getroot()
    _check(root.tag == "LUT3D", "root element")
    _check("name" in root.attrib, "name attribute")
    _check(root.get("N") == str(n), "N attribute")
    maximum = 2 ** int(root.get("BitDepth")) - 1
    children = list(root)
    _check(len(children) == 1 and children[0].tag == "values", "one values element")
    values = []
    for line in children[0].text.split("\n"):
        if line.strip():
            codes = [int(field) for field in line.split()]
            _check(len(codes) == 3 and all(0 <= c <= maximum for c in codes), line)
            values.append(tuple(c / maximum for c in codes))
    return _grid(values, n, red_fastest=False)


def read_nucoda(path, n):
    """Nucoda CMS: optional TITLE, NUCODA_3D_CUBE 2, LUT_3D_SIZE, then
    normalised floats with red the fastest moving axis."""
    keywords, values = {}, []
    with open(path, encoding="ascii") as stream:
        for line in stream:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line[0].isalpha():
                _check(not values, "keyword after the data: " + line)
                key, _, value = line.partition(" ")
                keywords[key] = value
                continue
            fields = line.split()
            _check(len(fields) == 3, line)
            values.append(tuple(float(field) for field in fields))
    _check(keywords.get("NUCODA_3D_CUBE") == "2", "version")
    _check(keywords.get("LUT_3D_SIZE") == str(n), "size")
    _check(set(keywords) <= {"TITLE", "NUCODA_3D_CUBE", "LUT_3D_SIZE"}, "keywords")
    return _grid(values, n, red_fastest=True)
