"""Reference results for the kernel library's tests, computed with NumPy and SciPy.

Usage: kernels_oracle.py <task> <folder>
Each task reads what the test wrote into <folder> and writes raw native arrays
(".expected") next to it.
"""
import pathlib
import sys

import numpy as np

task = sys.argv[1]
folder = pathlib.Path(sys.argv[2])


def freqz():
    import scipy.signal
    kernels = np.fromfile(folder / "kernels.f64", dtype=np.float64).reshape(-1, 24)
    out = []
    for kernel in kernels:
        _, h = scipy.signal.freqz(kernel, worN=512)
        out.append(np.abs(h))
    np.asarray(out, dtype=np.float64).tofile(folder / "freqz.expected")


TASKS = {"freqz": freqz}

TASKS[task]()
