"""Evaluates a LUT file through OpenColorIO at every lattice point.

usage: ocio_lattice.py LUTFILE N OUTFILE
Writes N^3 lines "r g b" (OpenColorIO's output, 0..1) for the input
(i, j, k) / (N - 1) with i the red, j the green, k the blue index, k fastest.
"""
import sys

import PyOpenColorIO as OCIO

path, n, out_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
config = OCIO.Config.CreateRaw()
transform = OCIO.FileTransform(src=path, interpolation=OCIO.INTERP_LINEAR)
cpu = config.getProcessor(transform).getDefaultCPUProcessor()
with open(out_path, "w") as out:
    for i in range(n):
        for j in range(n):
            for k in range(n):
                r, g, b = cpu.applyRGB([i / (n - 1), j / (n - 1), k / (n - 1)])
                out.write("%.9f %.9f %.9f\n" % (r, g, b))
