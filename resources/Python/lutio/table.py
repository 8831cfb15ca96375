"""The description of the export formats, formats.txt beside this module.

The package takes its formats from it, and the program's build makes the
export dialog's table from it, so both always offer the same formats.  A
description that cannot be right (a missing field, a size not offered, two
formats under one id or name, not exactly one default) is refused with the
file, the line number and the line.
"""

import os
import re
from collections import namedtuple

Row = namedtuple("Row", "name id extension sizes selected writer default")

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "formats.txt")

_DEFAULT = "default"
_WORD = re.compile(r"[A-Za-z0-9_]+")
_WRITER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\.[A-Za-z_][A-Za-z0-9_]*")


class DescriptionError(ValueError):
    pass


def read(path=PATH):
    """The rows of the description at path, in its order."""
    with open(path, encoding="utf-8") as description:
        lines = description.read().split("\n")
    rows = []
    seen = {"id": {}, "name": {}}
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        where = "%s:%d: %%s: %r" % (path, number, line)
        row = _row(line, where)
        for key in seen:
            value = getattr(row, key)
            if value in seen[key]:
                raise DescriptionError(where % ("the %s %r is on line %d too" % (key, value, seen[key][value])))
            seen[key][value] = number
        rows.append(row)
    defaults = [row.id for row in rows if row.default]
    if len(defaults) != 1:
        raise DescriptionError("%s: one format must be marked %r, not %d" % (path, _DEFAULT, len(defaults)))
    return rows


def _row(line, where):
    fields = [field.strip() for field in line.split("|")]
    if len(fields) not in (6, 7):
        raise DescriptionError(where % ("6 fields and an optional %r expected, not %d" % (_DEFAULT, len(fields))))
    name, format_id, extension, sizes, selected, writer = fields[:6]
    if not name:
        raise DescriptionError(where % "no name")
    for what, value in (("format id", format_id), ("extension", extension)):
        if not _WORD.fullmatch(value):
            raise DescriptionError(where % ("the %s must be letters, digits or '_'" % what))
    sizes = _sizes(sizes, where)
    if not (selected.isascii() and selected.isdigit() and int(selected) in sizes):
        raise DescriptionError(where % ("the selected size %r is not offered" % selected))
    if not _WRITER.fullmatch(writer):
        raise DescriptionError(where % "the writer must be named module.function")
    if len(fields) == 7 and fields[6] != _DEFAULT:
        raise DescriptionError(where % ("the last field may only say %r" % _DEFAULT))
    return Row(name, format_id, extension, sizes, int(selected), writer, len(fields) == 7)


def _sizes(text, where):
    words = text.split()
    if not words or not all(word.isdigit() and word.isascii() for word in words):
        raise DescriptionError(where % "the mesh sizes must be whole numbers")
    sizes = tuple(int(word) for word in words)
    if min(sizes) < 2 or len(set(sizes)) != len(sizes):
        raise DescriptionError(where % "each mesh size must be 2 or more, and offered once")
    return sizes
