#!/usr/bin/env python3
"""Exported look lattices written in the integer mesh formats by our lutio
package and applied by OpenColorIO at the lattice's own grid points, as a
grading system reads the files.

usage: mesh_exports_through_ocio.py PYTHON_DIR FOLDER FORMAT:N...

PYTHON_DIR holds the lutio package; FOLDER holds lattice-N.raw for each size
N named, the lattice as little-endian doubles (blue fastest). Each format is
written to FOLDER/FORMAT-N with its extension and read back with linear interpolation at
the points i / (N - 1), blue fastest; FOLDER/FORMAT-N.raw receives what
OpenColorIO gives there as little-endian doubles.
"""
import os
import sys

import numpy as np
import PyOpenColorIO as ocio


def grid_points(n):
    steps = np.arange(n, dtype=np.float64) / (n - 1)
    r, g, b = np.meshgrid(steps, steps, steps, indexing="ij")
    return np.stack([r, g, b], axis=-1).reshape(-1, 3).astype(np.float32)


def main():
    python_dir, folder = sys.argv[1:3]
    sys.path.insert(0, python_dir)
    from lutio import api, table

    extensions = {row.id: row.extension for row in table.read()}
    for job in sys.argv[3:]:
        format_id, n = job.split(":")
        n = int(n)
        with open(os.path.join(folder, "lattice-%d.raw" % n), "rb") as raw:
            lattice = raw.read()
        path = os.path.join(folder, "%s-%d.%s" % (format_id, n, extensions[format_id]))
        result = api.buffer_to_lut3dfile(lattice, n, format_id, n, path)
        if result != api.OK:
            sys.exit("lutio returned %d for %s" % (result, job))
        transform = ocio.FileTransform(src=path, interpolation=ocio.INTERP_LINEAR)
        processor = ocio.Config.CreateRaw().getProcessor(transform).getDefaultCPUProcessor()
        points = grid_points(n)
        processor.applyRGB(points)
        points.astype("<f8").tofile(os.path.join(folder, "%s-%d.raw" % (format_id, n)))


if __name__ == "__main__":
    main()
