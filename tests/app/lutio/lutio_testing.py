"""What the lutio tests share: the package under test, sample lattices and
the export table the program's dialog offers."""

import functools
import os
import struct
import sys

PACKAGE_DIR = os.environ.get("LUMORA_LUTIO_DIR")
if not PACKAGE_DIR:
    sys.exit("LUMORA_LUTIO_DIR must name the folder that holds the lutio package")
sys.path.insert(0, PACKAGE_DIR)

import lutio.api  # noqa: E402  (the path above must come first)
import lutio.table  # noqa: E402

# (format id, extension, sizes) as the export dialog offers them: the
# description its table is made from.
EXPORT_TABLE = [(row.id, row.extension, row.sizes) for row in lutio.table.read()]


def look(r, g, b):
    """A sample look that treats the three channels differently, so that a
    writer that swaps axes or channels cannot agree with it by chance."""
    return (0.05 + 0.9 * r ** 0.8,
            0.7 * g + 0.25 * b * b,
            0.02 + 0.6 * b + 0.3 * r * g)


def grid_inputs(n):
    """The grid points (r, g, b) in the lattice's order: blue fastest."""
    steps = [i / (n - 1) for i in range(n)]
    return [(r, g, b) for r in steps for g in steps for b in steps]


@functools.lru_cache(maxsize=None)
def lattice_bytes(n, function=look):
    values = [c for point in grid_inputs(n) for c in function(*point)]
    return struct.pack("<%dd" % len(values), *values)


@functools.lru_cache(maxsize=None)
def expected_points(n, function=look):
    """{(i, j, k): (r, g, b)} for the grid indices of red, green and blue."""
    result = {}
    for i in range(n):
        for j in range(n):
            for k in range(n):
                result[(i, j, k)] = function(i / (n - 1), j / (n - 1), k / (n - 1))
    return result


def folder_listing(folder):
    return sorted(os.listdir(folder))
