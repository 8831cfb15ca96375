"""The program's entry: ``buffer_to_lut3dfile``.

Contract: ``buffer_to_lut3dfile(buffer, size, format_id, lut_size, path)``
with ``buffer`` a bytes-like object of size**3 grid points of three
little-endian doubles (red, green, blue; blue fastest, red slowest), ``size``
the points per axis, ``format_id`` one of ``formats.FORMATS``, ``lut_size``
the size of the file to write (equal to ``size``) and ``path`` the exact
output path.  Returns ``OK`` or one of the negative codes below; a file the
system refused to write gives ``ERROR_WRITE_SYSTEM`` minus its errno.  The buffer
is copied before anything is written and no reference to it is kept, so the
caller may free it once the call returns.
"""

from . import formats
from .lattice import Lattice, NotFinite
from .output import write_atomically

OK = 0
ERROR_FORMAT = -2          # unknown format id
ERROR_SIZE = -3            # size not offered by the format
ERROR_LUT_SIZE = -4        # the LUT size differs from the lattice size
ERROR_BUFFER = -5          # not a buffer, or not 24*size**3 bytes long
ERROR_NOT_FINITE = -6      # NaN or infinity in the lattice
ERROR_PATH = -7            # the output path is not a usable file path
ERROR_WRITE = -8           # the file could not be written, the system named no reason
ERROR_WRITE_SYSTEM = -1000  # minus errno: the file could not be written, for the system's reason


def buffer_to_lut3dfile(buffer, size, format_id, lut_size, path):
    fmt = formats.FORMATS.get(format_id) if isinstance(format_id, str) else None
    if fmt is None:
        return ERROR_FORMAT
    if not _is_int(size) or size not in fmt.sizes:
        return ERROR_SIZE
    if not _is_int(lut_size) or lut_size != size:
        return ERROR_LUT_SIZE
    if not isinstance(path, str) or not path or "\0" in path:
        return ERROR_PATH
    try:
        lattice = Lattice(buffer, size)
    except NotFinite:
        return ERROR_NOT_FINITE
    except (TypeError, ValueError):   # not a buffer, a released view, a wrong length
        return ERROR_BUFFER
    pieces = fmt.write(lattice, path)
    try:
        write_atomically(path, pieces)
    except OSError as error:
        return ERROR_WRITE_SYSTEM - error.errno if error.errno else ERROR_WRITE
    except UnicodeError:
        return ERROR_WRITE
    return OK


def _is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


__all__ = ["buffer_to_lut3dfile"]
