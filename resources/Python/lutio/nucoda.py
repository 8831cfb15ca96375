"""Digital Vision Nucoda CMS text LUTs (format version 2).

Layout after the "3D LUT File Format" appendix of the Digital Vision
(Nucoda/Phoenix) user manual: optional TITLE, "NUCODA_3D_CUBE 2",
"LUT_3D_SIZE N", then N**3 lines of three floating-point outputs normalised
to 0..1 (version 2), red the fastest moving axis, then green, then blue.
"""

from . import text


def _write(lattice, header):
    keywords = ["NUCODA_3D_CUBE 2", "LUT_3D_SIZE %d" % lattice.size]
    return text.float_lines(lattice.red_fastest(),
                            before=text.lines(header + keywords))


def write_nucoda(lattice, path):
    return _write(lattice, [])


def write_titled(lattice, path):
    """With the LUT's title, for systems that list CMS files by title."""
    return _write(lattice, ['TITLE "%s"' % text.title(path)])
