"""The sampled look as the program hands it over.

The buffer holds N*N*N grid points of three little-endian IEEE doubles
(red, green, blue).  Grid point (i, j, k) samples the input red i/(N-1),
green j/(N-1), blue k/(N-1) and lies at point index (i*N + j)*N + k: blue
varies fastest, red slowest.
"""

import array
import math
import sys


class LatticeError(ValueError):
    """The buffer does not hold a usable lattice."""


class BadLength(LatticeError):
    pass


class NotFinite(LatticeError):
    pass


class Lattice:
    """A private copy of the lattice: the caller's buffer is not kept."""

    def __init__(self, buffer, size):
        self.size = size
        with memoryview(buffer) as view:
            if view.nbytes != 24 * size ** 3:
                raise BadLength("the buffer holds %d bytes, %d expected"
                                % (view.nbytes, 24 * size ** 3))
            values = array.array("d")
            values.frombytes(view.cast("B") if view.c_contiguous else view.tobytes())
        if sys.byteorder == "big":
            values.byteswap()
        if not all(map(math.isfinite, values)):
            raise NotFinite("the lattice holds a value that is not finite")
        self._values = values

    def blue_fastest(self):
        """The (r, g, b) outputs in the buffer's own order, red slowest."""
        v = self._values
        return [(v[o], v[o + 1], v[o + 2]) for o in range(0, len(v), 3)]

    def red_fastest(self):
        """The (r, g, b) outputs with red varying fastest, blue slowest."""
        v = self._values
        n = self.size
        stride = 3 * n * n
        points = []
        for b in range(n):
            for g in range(n):
                start = 3 * (g * n + b)
                red = v[start::stride]
                green = v[start + 1::stride]
                blue = v[start + 2::stride]
                points.extend(zip(red, green, blue))
        return points

