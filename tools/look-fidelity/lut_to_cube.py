"""Reads an exported 3D LUT with the test tree's own reader of its format
(for the formats OpenColorIO does not read) and writes the lattice as a
floating-point .cube, which OpenColorIO then applies.

usage: lut_to_cube.py READER LUT_FILE N OUT.cube"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "app", "lutio"))

import lutio_readers  # noqa: E402


def main(reader_name, path, size, output):
    n = int(size)
    lattice = getattr(lutio_readers, reader_name)(path, n)
    with open(output, "w") as cube:
        cube.write("LUT_3D_SIZE %d\n" % n)
        for b in range(n):
            for g in range(n):
                for r in range(n):
                    cube.write("%.9f %.9f %.9f\n" % tuple(lattice[(r, g, b)]))


if __name__ == "__main__":
    main(*sys.argv[1:])
