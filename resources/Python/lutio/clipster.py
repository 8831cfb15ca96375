"""Rohde & Schwarz (DVS) Clipster 3D LUT XML.

Layout after the "XML Files" section of the Clipster user guide's appendix
"3D LUT Files": root element <LUT3D> with the attributes name, N (the
points per axis, 17) and BitDepth, and one child <values> holding N**3 lines
of three integer outputs on the BitDepth scale separated by blanks, in the
same ascending node order as the 3DL files of that guide (blue fastest).
"""

from xml.sax.saxutils import quoteattr

from . import text

BIT_DEPTH = 16


def write_clipster(lattice, path):
    opening = '<LUT3D name=%s N="%d" BitDepth="%d">' % (
        quoteattr(text.title(path)), lattice.size, BIT_DEPTH)
    before = ('<?xml version="1.0" encoding="UTF-8"?>\n' + opening
              + "\n<values>\n")
    return text.int_lines(lattice.blue_fastest(), 2 ** BIT_DEPTH - 1,
                          before=before, after="</values>\n</LUT3D>\n")
