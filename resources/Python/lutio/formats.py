"""The export formats: id, file extension, lattice sizes and writer, as the
description (formats.txt, read by table.py) gives them.

Codex ("codex3d"), FSI ("fsiv23d") and Grass Valley Rio ("rio3d") get the
keyword-and-float layout of the Resolve .cube (see cube.py) under their own
extensions: it states its own size and needs no bit depth.
"""

import importlib
from collections import namedtuple

from . import table

Format = namedtuple("Format", "id extension sizes write")


def _writer(row):
    module_name, function_name = row.writer.split(".")
    try:
        module = importlib.import_module("." + module_name, __package__)
    except ModuleNotFoundError as error:
        if error.name != "%s.%s" % (__package__, module_name):
            raise
        module = None
    write = getattr(module, function_name, None)
    if not callable(write):
        raise table.DescriptionError("%s: the writer %s of %r is not in lutio" % (table.PATH, row.writer, row.id))
    return write


FORMATS = {row.id: Format(row.id, row.extension, row.sizes, _writer(row)) for row in table.read()}
