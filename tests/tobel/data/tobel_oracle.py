"""Reference results for the Tobel library's tests, computed with NumPy.

Usage: tobel_oracle.py <task> <folder>
Each task reads what the test wrote into <folder> and writes its results next
to it as raw native arrays (".decoded", ".expected") for the test to compare.
"""
import pathlib
import struct
import sys

import numpy as np

task = sys.argv[1]
folder = pathlib.Path(sys.argv[2])


def path(name):
    return folder / name


def vecfile():
    np.fromfile(path("u16_little.raw"), dtype="<u2").astype(np.uint16).tofile(path("u16_little.decoded"))
    np.fromfile(path("u16_big.raw"), dtype=">u2").astype(np.uint16).tofile(path("u16_big.decoded"))
    for name in ("int_indexed", "u8", "f64"):
        np.loadtxt(path(name + ".txt"), dtype=np.float64, ndmin=1).ravel().tofile(path(name + ".decoded"))
    path("struct_big.raw").write_bytes(struct.pack(">3H", 1, 0x1234, 65535))
    path("struct_little.raw").write_bytes(struct.pack("<2i", -5, 1000000))


TASKS = {"vecfile": vecfile}

TASKS[task]()
