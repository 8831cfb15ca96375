"""Compares the viewer's CDL stage with OpenColorIO's ASC CDL.

Arguments: a folder holding prelut.raw (red, green and blue tables of 65536
little-endian uint16 each, in that order), matrix.txt (nine values, first row
first) and cdl.txt (slope, offset, power as three values each, then the
saturation). Prints the largest difference in 16-bit codes over a ramp.
"""
import os
import sys

import numpy as np
import PyOpenColorIO as ocio

folder = sys.argv[1]
luts = np.fromfile(os.path.join(folder, "prelut.raw"), dtype="<u2").reshape(3, 65536)
matrix = np.loadtxt(os.path.join(folder, "matrix.txt")).reshape(3, 3)
cdl = np.loadtxt(os.path.join(folder, "cdl.txt"))

# A ramp through every channel, the three channels apart so that the
# saturation mixes unequal values.
codes = np.arange(0, 65536, 97, dtype=np.int64)
ramp = np.stack([codes, (codes * 7 + 12000) % 65536, 65535 - codes], axis=1)

pre = np.stack([luts[c][ramp[:, c]] for c in range(3)], axis=1) / 65535.0
ours = np.clip(pre @ matrix.T, 0.0, 1.0) * 65535.0

transform = ocio.CDLTransform()
# The ASC CDL 1.2 clamps; OpenColorIO's default style does not.
transform.setStyle(ocio.CDL_ASC)
transform.setSlope(cdl[0:3].tolist())
transform.setOffset(cdl[3:6].tolist())
transform.setPower(cdl[6:9].tolist())
transform.setSat(float(cdl[9]))
processor = ocio.Config().getProcessor(transform).getDefaultCPUProcessor()
pixels = (ramp / 65535.0).astype(np.float32).copy()
processor.applyRGB(pixels)
theirs = np.clip(pixels.astype(np.float64), 0.0, 1.0) * 65535.0

print("%.3f" % np.abs(ours - theirs).max())
