"""The export formats: id, file extension, lattice sizes and writer.

Codex ("codex3d"), FSI ("fsiv23d") and Grass Valley Rio ("rio3d") get the
keyword-and-float layout of the Resolve .cube (see cube.py) under their own
extensions: it states its own size and needs no bit depth.
"""

from collections import namedtuple

from . import canon, clipster, cube, lustre, nucoda, nuke, truelight

Format = namedtuple("Format", "id extension sizes write")

_ALL_SIZES = (16, 17, 32, 33, 64, 65)
_ODD_SIZES = (17, 33, 65)

FORMATS = {f.id: f for f in (
    Format("adobe3d", "cube", _ALL_SIZES, cube.write_adobe),
    Format("scratch3d", "3dl", _ALL_SIZES, lustre.write_flame),
    Format("autodesk3d", "3dl", _ALL_SIZES, lustre.write_lustre),
    Format("canon3d", "clut", _ODD_SIZES, canon.write_canon),
    Format("cinetal3d", "3dl", _ALL_SIZES, lustre.write_flame),
    Format("clipster3d", "xml", (17,), clipster.write_clipster),
    Format("codex3d", "lut", (17,), cube.write_resolve),
    Format("colorfront3d", "3dmesh", _ODD_SIZES, lustre.write_lustre),
    Format("cortex3d", "cms", _ODD_SIZES, nucoda.write_titled),
    Format("davinci3d", "cube", _ODD_SIZES, cube.write_resolve),
    Format("filmlight3d", "cube", (16, 32, 64), truelight.write_truelight),
    Format("fsiv23d", "dat", (17,), cube.write_resolve),
    Format("fusion3d", "3dl", (17, 33), lustre.write_flame),
    Format("nucodav23d", "3dl", (17, 33), nucoda.write_nucoda),
    Format("nuke3d", "vf", _ODD_SIZES, nuke.write_vf),
    Format("rio3d", "txt", _ODD_SIZES, cube.write_resolve),
    Format("silverstack3d", "cube", _ODD_SIZES, cube.write_silverstack),
)}
