"""The .3dl integer mesh family (Autodesk Lustre and Flame, Assimilate
Scratch, Cine-tal, Blackmagic Fusion) and Colorfront's .3dmesh.

Layout after the "3D LUTs" page of the Autodesk Lustre user guide and the
3DL description in the DVS Clipster user guide (appendix "3D LUT Files"):
an optional "3DMESH" line and "Mesh <input bits> <output bits>" line (the
Lustre form, only for 2**k + 1 points), then one line with the N input code
values of each axis on a 10-bit scale (0 ... 1023), then N**3 lines of three
integer output codes on a 12-bit scale (0 ... 4095, clamped to it).  The
first line is the output at (r, g, b) = (0, 0, 0), then (0, 0, 1) ...: blue
varies fastest, red slowest.
"""

from . import text

INPUT_MAXIMUM = 1023
OUTPUT_BITS = 12


def _mesh_bits(size):
    """k for a size of 2**k + 1 points, else None."""
    k = (size - 1).bit_length() - 1
    return k if size > 2 and 2 ** k + 1 == size else None


def _input_codes(size):
    """The 10-bit input code of each grid step: steps of 1024/(N-1), the last
    one held at 1023, for 2**k + 1 points; else evenly over 0 ... 1023."""
    if _mesh_bits(size) is None:
        return text.grid_codes(size, INPUT_MAXIMUM)
    step = (INPUT_MAXIMUM + 1) // (size - 1)
    return [min(i * step, INPUT_MAXIMUM) for i in range(size)]


def _body(lattice, header=""):
    """The shaper line and the table. Each point holds the look at its grid
    point (i / (N - 1)), where every reader of these files places it: the
    labels of 2**k + 1 points (fixed steps of 1024 / (N - 1)) only come
    close to that grid, and the readers take them as the even ramp they
    stand for."""
    shaper = " ".join("%d" % code for code in _input_codes(lattice.size))
    return text.int_lines(lattice.blue_fastest(), 2 ** OUTPUT_BITS - 1,
                          before=header + shaper + "\n")


def write_flame(lattice, path):
    """Shaper line and table, no header (Flame, Scratch, Cine-tal, Fusion)."""
    return _body(lattice)


def write_lustre(lattice, path):
    """The Lustre form: with the 3DMESH header where the size allows it."""
    bits = _mesh_bits(lattice.size)
    if bits is None:
        return _body(lattice)
    return _body(lattice, text.lines(["3DMESH", "Mesh %d %d" % (bits, OUTPUT_BITS)]))
