"""Reads an exported 3D LUT with the test tree's own reader of its format
(for the formats OpenColorIO does not read) and writes the lattice as a
floating-point .cube, which OpenColorIO then applies.

The integer meshes (.3dl, .3dmesh) label their nodes on the 10-bit scale;
OpenColorIO, like every reader of them, places the nodes evenly whatever the
labels say.  The reader "labelled_mesh" takes the labels at their word
instead, for the look-consistency program's break: its .cube puts a 1D
shaper of 1024 entries (one at each 10-bit code, so at every label) before
the lattice, which takes each label to its node.

usage: lut_to_cube.py READER LUT_FILE N OUT.cube"""

import bisect
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "app", "lutio"))

import lutio_readers  # noqa: E402

INPUT_MAXIMUM = 1023


def labelled_mesh(path, n):
    """(labels, {(r, g, b): outputs}) of an integer mesh: optional "3DMESH"
    and "Mesh <input bits> <output bits>" lines, the line of n labels, then
    n**3 lines of output codes, blue fastest; outputs on 12 bits unless the
    Mesh line says otherwise."""
    output_bits = 12
    labels, rows = None, []
    with open(path) as mesh:
        for line in mesh:
            fields = line.split()
            if not fields or fields[0] == "3DMESH":
                continue
            if fields[0] == "Mesh":
                output_bits = int(fields[2])
            elif labels is None:
                labels = [int(f) for f in fields]
            else:
                rows.append([int(f) for f in fields])
    if labels is None or len(labels) != n or len(rows) != n ** 3:
        raise ValueError("%s: %s labels and %d points for size %d" % (path, labels, len(rows), n))
    top = 2 ** output_bits - 1
    lattice = {}
    for index, row in enumerate(rows):
        lattice[(index // (n * n), (index // n) % n, index % n)] = [v / top for v in row]
    return labels, lattice


def shaper(labels):
    """For each 10-bit code, the lattice coordinate 0..1 its labels give it."""
    n = len(labels)
    out = []
    for code in range(INPUT_MAXIMUM + 1):
        i = min(max(bisect.bisect_right(labels, code) - 1, 0), n - 2)
        position = i + (code - labels[i]) / (labels[i + 1] - labels[i])
        out.append(min(max(position / (n - 1), 0.0), 1.0))
    return out


def main(reader_name, path, size, output):
    n = int(size)
    if reader_name == "labelled_mesh":
        labels, lattice = labelled_mesh(path, n)
        header = "LUT_1D_SIZE %d\nLUT_3D_SIZE %d\n" % (INPUT_MAXIMUM + 1, n)
        header += "".join("%.9f %.9f %.9f\n" % (y, y, y) for y in shaper(labels))
    else:
        lattice = getattr(lutio_readers, reader_name)(path, n)
        header = "LUT_3D_SIZE %d\n" % n
    with open(output, "w") as cube:
        cube.write(header)
        for b in range(n):
            for g in range(n):
                for r in range(n):
                    cube.write("%.9f %.9f %.9f\n" % tuple(lattice[(r, g, b)]))


if __name__ == "__main__":
    main(*sys.argv[1:])
