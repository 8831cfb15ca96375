#!/usr/bin/env python3
"""Reference for the raw look 3D LUT atom of DPX files.

  raw_look_reference.py make CUBE TABLE
      writes a smooth 33-point look as a .cube file (red fastest) and as the
      same values in 16-bit codes, little-endian, red slowest and blue
      fastest, three interleaved per point
  raw_look_reference.py check CUBE ATOM TARGET
      applies the .cube with OpenColorIO at the lattice points, decodes with
      the rec1886 power 2.4, moves rec709 primaries to the target's (numpy,
      from the ITU primaries), encodes with the target's power and prints the
      largest difference, in 16-bit codes, to the LUT held in the atom

TARGET is rec2020 (power 2.4) or p3d65 (power 2.6).
"""
import struct
import sys

import numpy as np

N = 33
D65 = (0.3127, 0.3290)
PRIMARIES = {
    "rec709": ((0.64, 0.33), (0.30, 0.60), (0.15, 0.06)),
    "rec2020": ((0.708, 0.292), (0.170, 0.797), (0.131, 0.046)),
    "p3d65": ((0.680, 0.320), (0.265, 0.690), (0.150, 0.060)),
}
POWER = {"rec2020": 2.4, "p3d65": 2.6}


def lattice():
    g = np.linspace(0.0, 1.0, N)
    r, gg, b = np.meshgrid(g, g, g, indexing="ij")  # blue fastest
    return np.stack([r.ravel(), gg.ravel(), b.ravel()], axis=1)


def look(rgb):
    r, g, b = rgb[:, 0], rgb[:, 1], rgb[:, 2]
    out = np.stack([0.1 + 0.8 * r ** 0.8 + 0.05 * g, 0.08 + 0.85 * g ** 1.1 + 0.04 * b,
                    0.12 + 0.6 * b + 0.15 * r * r], axis=1)
    return np.clip(out, 0.0, 1.0)


def to_xyz(name):
    cols = []
    for x, y in PRIMARIES[name]:
        cols.append([x / y, 1.0, (1 - x - y) / y])
    m = np.array(cols).T
    w = np.array([D65[0] / D65[1], 1.0, (1 - D65[0] - D65[1]) / D65[1]])
    return m * np.linalg.solve(m, w)


def make(cube, table):
    codes = np.rint(look(lattice()) * 65535).astype("<u2")
    open(table, "wb").write(codes.tobytes())
    values = codes.astype(np.float64).reshape(N, N, N, 3) / 65535.0
    with open(cube, "w") as f:
        f.write("LUT_3D_SIZE %d\n" % N)
        for b in range(N):
            for g in range(N):
                for r in range(N):
                    f.write("%.9f %.9f %.9f\n" % tuple(values[r, g, b]))


def atom_lut(path):
    data = open(path, "rb").read()
    assert data[:8] == b"KOVLUT3D", data[:8]
    (offset,) = struct.unpack_from("<I", data, 164)
    mesh, scale, _, layout = struct.unpack_from("<iiHH", data, offset)
    assert (mesh, scale, layout) == (N, 65535, 0), (mesh, scale, layout)
    return np.frombuffer(data, "<u2", 3 * N ** 3, offset + 12).reshape(-1, 3).astype(np.float64)


def check(cube, atom, target):
    import PyOpenColorIO as ocio
    config = ocio.Config.CreateRaw()
    transform = ocio.FileTransform(src=cube, interpolation=ocio.INTERP_TETRAHEDRAL)
    cpu = config.getProcessor(transform).getDefaultCPUProcessor()
    pixels = lattice().astype(np.float32).copy()
    cpu.applyRGB(pixels)
    light = np.clip(pixels.astype(np.float64), 0.0, 1.0) ** 2.4
    matrix = np.linalg.solve(to_xyz(target), to_xyz("rec709"))
    moved = np.clip(light @ matrix.T, 0.0, 1.0)
    expected = moved ** (1.0 / POWER[target]) * 65535.0
    print("%.3f" % np.max(np.abs(expected - atom_lut(atom))))


if __name__ == "__main__":
    {"make": make, "check": check}[sys.argv[1]](*sys.argv[2:])
