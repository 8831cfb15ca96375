#!/usr/bin/env python3
"""An exported look lattice written as a .cube file by our lutio package and
applied to 16-bit RGB pixels by OpenColorIO, as a grading system would.

usage: exported_cube_reference.py PYTHON_DIR LATTICE N PIXELS CUBE OUT

PYTHON_DIR holds the lutio package; LATTICE is the lattice of N points per
axis as little-endian doubles (blue fastest); PIXELS are interleaved
little-endian 16-bit RGB codes. The .cube is written to CUBE and read back
with tetrahedral interpolation; OUT receives the looked pixels as
little-endian doubles in 16-bit codes (clamped to 0..65535).
"""
import sys

import numpy as np
import PyOpenColorIO as ocio


def main():
    python_dir, lattice_path, n, pixels_path, cube, out = sys.argv[1:7]
    sys.path.insert(0, python_dir)
    from lutio import api

    n = int(n)
    lattice = np.fromfile(lattice_path, dtype="<f8")
    result = api.buffer_to_lut3dfile(lattice.tobytes(), n, "adobe3d", n, cube)
    if result != api.OK:
        sys.exit("lutio returned %d" % result)
    lut = ocio.FileTransform(src=cube, interpolation=ocio.INTERP_TETRAHEDRAL)
    processor = ocio.Config.CreateRaw().getProcessor(lut).getDefaultCPUProcessor()
    pixels = np.fromfile(pixels_path, dtype="<u2").reshape(-1, 3).astype(np.float32) / 65535.0
    processor.applyRGB(pixels)
    (np.clip(pixels.astype(np.float64), 0.0, 1.0) * 65535.0).astype("<f8").tofile(out)


if __name__ == "__main__":
    main()
