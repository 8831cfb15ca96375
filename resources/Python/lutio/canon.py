"""Canon display .clut files.

Layout after Canon's "User LUT Creation Guide" for its reference displays:
keyword lines "type gamut", "size N" (9, 17, 33 or 65), "bit 32F",
"order top", "interval Equal", "name <ASCII, at most 24 characters>", then
the N**3 lattice outputs, one point a line as red, green and blue separated
by tabs, each a float of at most ten characters in 0..1.  Order "top": the
first index varies fastest, i.e. (0,0,0), (1,0,0), ..., red fastest.
"""

import os

from . import text


def _name(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    ascii_only = "".join(c for c in stem if " " <= c <= "~")
    return ascii_only[:24] or "Lumora"


def write_canon(lattice, path):
    header = ["# Written by Lumora",
              "type gamut",
              "size %d" % lattice.size,
              "bit 32F",
              "order top",
              "interval Equal",
              "name %s" % _name(path)]
    blocks = map(text.clamped, lattice.red_fastest())
    return text.table(blocks, "%.8f\t%.8f\t%.8f\n", before=text.lines(header))
