"""The .cube text family: Adobe, DaVinci Resolve and Pomfort Silverstack.

Layout after Adobe's published Cube LUT format document, version 1.0
(Adobe Systems, 2013), and the .cube description in the DaVinci Resolve
manual: keyword lines (TITLE, LUT_3D_SIZE, DOMAIN_MIN/DOMAIN_MAX or
LUT_3D_INPUT_RANGE), then one line of three floating-point outputs per grid
point, the red input varying fastest and the blue input slowest.  Lines
end in a line feed.
"""

from . import text


def _table(lattice, header):
    return text.float_lines(lattice.red_fastest(), before=text.lines(header))


def write_adobe(lattice, path):
    header = ['TITLE "%s"' % text.title(path),
              "LUT_3D_SIZE %d" % lattice.size,
              "DOMAIN_MIN 0.0 0.0 0.0",
              "DOMAIN_MAX 1.0 1.0 1.0"]
    return _table(lattice, header)


def write_resolve(lattice, path):
    header = ["# Written by Lumora",
              "LUT_3D_SIZE %d" % lattice.size,
              "LUT_3D_INPUT_RANGE 0.0 1.0"]
    return _table(lattice, header)


def write_silverstack(lattice, path):
    header = ['TITLE "%s"' % text.title(path),
              "LUT_3D_SIZE %d" % lattice.size]
    return _table(lattice, header)
