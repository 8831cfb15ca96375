"""FilmLight's Truelight cube.

Layout after FilmLight's "Truelight Cube v2.0" file description: comment
style keyword lines ("# Truelight Cube v2.0", "# iDims 3", "# oDims 3",
"# width N N N", "# lutLength L"), the "# InputLUT" block of L lines that map
the input range 0..1 onto cube coordinates 0..N-1 per channel, the "# Cube"
block of N**3 lines of three outputs (0..1) with red varying fastest, and
"# end".  Here the input LUT is the identity, L = N.
"""

import itertools

from . import text


def write_truelight(lattice, path):
    n = lattice.size
    header = ["# Truelight Cube v2.0",
              "# iDims     3",
              "# oDims     3",
              "# width     %d %d %d" % (n, n, n),
              "# lutLength %d" % n,
              "",
              "# InputLUT"]
    identity = [float(i) for i in range(n) for _ in range(3)]
    return itertools.chain(
        text.float_lines([identity], before=text.lines(header)),
        text.float_lines(lattice.red_fastest(), before=text.lines(["", "# Cube"]),
                         after=text.lines(["", "# end"])))
