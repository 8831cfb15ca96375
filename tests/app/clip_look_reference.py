#!/usr/bin/env python3
"""A clip look applied to 16-bit RGB values by OpenColorIO, as a judge of
the look the preview worker applies on the CPU.

usage: clip_look_reference.py LOOK.json

LOOK.json holds "lut_atom" (the clip's lut3d.master value in hexadecimal)
or "cube" (the path of a .cube file of the clip's LUT),
"slope", "offset", "power" (three values each), "saturation", "gain" and
"gain_offset" (the look's normalisation, on values of 0 to 1) and "pixels"
(a list of [r, g, b] codes of 0 to 65535). The atom's lattice is written as
a .cube file beside LOOK.json; OpenColorIO runs the ASC CDL and that file
(tetrahedral), numpy the normalisation. Prints one "r g b" line of codes
(as decimals) per pixel.
"""
import json
import os
import struct
import sys

import numpy as np
import PyOpenColorIO as ocio


def write_cube(atom, path):
    header, _maker, _version, _revision, scale, _gain, _offset, mesh, _length = struct.unpack_from(
        ">I4sHHIffHH", atom, 0)
    count = 3 * mesh ** 3
    table = np.array(struct.unpack_from(">%dH" % count, atom, header), dtype=np.float64) / scale
    # The atom runs blue fastest; a .cube file runs red fastest.
    lattice = table.reshape(mesh, mesh, mesh, 3).transpose(2, 1, 0, 3).reshape(-1, 3)
    with open(path, "w") as out:
        out.write("LUT_3D_SIZE %d\n" % mesh)
        for r, g, b in lattice:
            out.write("%.10f %.10f %.10f\n" % (r, g, b))


def main():
    look_path = sys.argv[1]
    with open(look_path) as source:
        look = json.load(source)
    cube = look.get("cube")
    if cube is None:
        cube = os.path.join(os.path.dirname(os.path.abspath(look_path)), "look.cube")
        write_cube(bytes.fromhex(look["lut_atom"]), cube)
    cdl = ocio.CDLTransform()
    cdl.setSlope(look["slope"])
    cdl.setOffset(look["offset"])
    cdl.setPower(look["power"])
    cdl.setSat(look["saturation"])
    # The ASC CDL 1.2 clamps; OpenColorIO's default style does not.
    cdl.setStyle(ocio.CDL_ASC)
    lut = ocio.FileTransform(src=cube, interpolation=ocio.INTERP_TETRAHEDRAL)
    group = ocio.GroupTransform([cdl, lut])
    processor = ocio.Config.CreateRaw().getProcessor(group).getDefaultCPUProcessor()
    pixels = np.array(look["pixels"], dtype=np.float32) / 65535.0
    looked = np.array(processor.applyRGB(pixels.flatten().tolist()), dtype=np.float64).reshape(-1, 3)
    normalised = np.clip(looked * look["gain"] + look["gain_offset"], 0.0, 1.0) * 65535.0
    for r, g, b in normalised:
        print("%.3f %.3f %.3f" % (r, g, b))


if __name__ == "__main__":
    main()
