"""The Foundry Nuke vector field (.vf).

Nuke's native 3D LUT format of its Vectorfield node, an Inventor 2.1 ASCII
Grid3 node: "#Inventor V2.1 ascii", then "Grid3 {", "grid_size N N N",
"global_transform" with the 4x4 row-major matrix that scales the grid of N
elements per axis onto the unit cube (1/N on the diagonal), "data", N**3
lines of three floating-point outputs with the last grid axis (blue)
varying fastest, and the closing "}".
"""

from . import text


def _scale_matrix(n):
    s = "%.10g" % (1.0 / n)
    rows = ((s, "0", "0", "0"), ("0", s, "0", "0"), ("0", "0", s, "0"), ("0", "0", "0", "1"))
    return " ".join(" ".join(row) for row in rows)


def write_vf(lattice, path):
    n = lattice.size
    header = ["#Inventor V2.1 ascii",
              "",
              "Grid3 {",
              "  grid_size %d %d %d" % (n, n, n),
              "  global_transform %s" % _scale_matrix(n),
              "  data"]
    return text.float_lines(lattice.blue_fastest(), before=text.lines(header), after="}\n")
