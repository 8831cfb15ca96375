"""The export formats: id, file extension, lattice sizes and writer."""

from collections import namedtuple

from . import cube

Format = namedtuple("Format", "id extension sizes write")

_ALL_SIZES = (16, 17, 32, 33, 64, 65)
_ODD_SIZES = (17, 33, 65)

FORMATS = {f.id: f for f in (
    Format("adobe3d", "cube", _ALL_SIZES, cube.write_adobe),
    Format("davinci3d", "cube", _ODD_SIZES, cube.write_resolve),
    Format("silverstack3d", "cube", _ODD_SIZES, cube.write_silverstack),
)}
