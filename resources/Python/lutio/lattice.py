"""The sampled look as the program hands it over.

The buffer holds N*N*N grid points of three little-endian IEEE doubles
(red, green, blue).  Grid point (i, j, k) samples the input red i/(N-1),
green j/(N-1), blue k/(N-1) and lies at point index (i*N + j)*N + k: blue
varies fastest, red slowest.
"""

import array
import math
import sys


class NotFinite(ValueError):
    """The lattice holds a NaN or an infinity."""


class Lattice:
    """A private copy of the lattice: the caller's buffer is not kept.

    Raises TypeError for an object without the buffer interface, ValueError
    for a buffer of the wrong length (or a released view) and NotFinite.
    """

    def __init__(self, buffer, size):
        self.size = size
        with memoryview(buffer) as view:
            if view.nbytes != 24 * size ** 3:
                raise ValueError("the buffer holds %d bytes, %d expected"
                                 % (view.nbytes, 24 * size ** 3))
            values = array.array("d")
            values.frombytes(view.cast("B") if view.c_contiguous else view.tobytes())
        if sys.byteorder == "big":
            values.byteswap()
        # A sum that is finite proves every value finite in one pass in C;
        # only a sum that is not (a NaN, an infinity or an overflow) needs
        # the look at each value.
        if not math.isfinite(sum(values)) and not all(map(math.isfinite, values)):
            raise NotFinite("the lattice holds a value that is not finite")
        self._values = values

    # The outputs come in blocks of one step of the slowest input (N*N
    # points), so that no reordered copy of the whole lattice is made.

    def blue_fastest(self):
        """Blocks of outputs r, g, b, r, g, b ... in the buffer's own order:
        blue input fastest, red slowest."""
        v = self._values
        step = 3 * self.size * self.size
        for start in range(0, len(v), step):
            yield v[start:start + step]

    def red_fastest(self):
        """Blocks of outputs r, g, b, r, g, b ... with the red input varying
        fastest and the blue input slowest."""
        v = self._values
        n = self.size
        stride = 3 * n * n
        for b in range(n):
            block = array.array("d", [0.0]) * stride
            for g in range(n):
                source = 3 * (g * n + b)
                target = 3 * n * g
                for c in range(3):
                    block[target + c:target + 3 * n:3] = v[source + c::stride]
            yield block
