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

    def at_inputs(self, inputs):
        """A lattice of the same size whose point (i, j, k) holds this one
        read at the inputs (inputs[i], inputs[j], inputs[k]), each 0..1, the
        way the program's viewer and grading systems read a lattice:
        tetrahedrally, each cell cut into six along its diagonal from black
        to white.  A mesh whose labels name these inputs then gives at each
        label what the lattice itself gives there."""
        n = self.size
        spots = []
        for x in inputs:
            position = min(max(x, 0.0), 1.0) * (n - 1)
            low = min(int(position), n - 2)
            spots.append((low, position - low))
        values = self._values
        out = array.array("d")
        red, green = 3 * n * n, 3 * n
        for red_low, red_part in spots:
            for green_low, green_part in spots:
                row = red_low * red + green_low * green
                for blue_low, blue_part in spots:
                    out.extend(_tetrahedral(values, row + 3 * blue_low,
                                            ((red_part, red), (green_part, green), (blue_part, 3))))
        lattice = Lattice.__new__(Lattice)
        lattice.size = n
        lattice._values = out
        return lattice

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


def _tetrahedral(values, corner, parts):
    """The cell whose first point starts at values[corner] read at the
    fractions parts ((fraction, step in doubles) per input axis): the path
    from the cell's first point to its last steps along the axes from the
    largest fraction to the smallest, and the four points it meets are
    weighed as a mean, which stays finite for finite values at either end
    of the double range."""
    (f1, s1), (f2, s2), (f3, s3) = sorted(parts, reverse=True)
    if f1 == 0.0:
        return values[corner:corner + 3]
    a = corner + s1
    c = a + s2
    last = c + s3
    w0, wa, wc = 1.0 - f1, f1 - f2, f2 - f3
    return [w0 * values[corner + k] + wa * values[a + k] + wc * values[c + k] + f3 * values[last + k]
            for k in range(3)]
