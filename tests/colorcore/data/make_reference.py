#!/usr/bin/python3
"""Reference values for the colour-core tests, computed from the published
formulas with numpy (run with Debian's python3; prints nothing, writes the
.txt files beside this script).

- pq.txt: SMPTE ST 2084 EOTF (signal -> linear, 1 = 10000 cd/m2) and its
  inverse, "x eotf(x) inverseEotf(x)" per line.
- colorspaces.txt: for the eight registry spaces, the normalised primary
  matrix (SMPTE RP 177), every RGB-to-RGB matrix (CAT02 von Kries adaptation
  when the whites differ by more than 0.001) and the Y'CbCr matrix rounded to
  4 decimals (BT.709 / BT.2020 form).
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

# ST 2084 constants.
M1 = 2610 / 16384
M2 = 2523 / 32
C1 = 3424 / 4096
C2 = 2413 / 128
C3 = 2392 / 128


def pq_eotf(e):
    p = abs(e) ** (1 / M2)
    v = (max(p - C1, 0) / (C2 - C3 * p)) ** (1 / M1)
    return -v if e < 0 else v


def pq_inverse(y):
    p = abs(y) ** M1
    v = ((C1 + C2 * p) / (1 + C3 * p)) ** M2
    return -v if y < 0 else v


D65 = (0.3127, 0.329)
ACES = (0.32168, 0.33767)
R709 = [(0.64, 0.33), (0.3, 0.6), (0.15, 0.06)]
R2020 = [(0.708, 0.292), (0.17, 0.797), (0.131, 0.046)]
P3 = [(0.68, 0.32), (0.265, 0.69), (0.15, 0.06)]
AP1 = [(0.713, 0.293), (0.165, 0.83), (0.128, 0.044)]
SPACES = [
    (D65, R709), (D65, R2020), ((0.314, 0.351), P3), (D65, P3),
    (ACES, P3), (D65, R2020), (D65, R2020), (ACES, AP1),
]
NAMES_SAME = {5: 1, 6: 1}  # same primaries, different names: still converted

CAT02 = np.array([[0.7328, 0.4296, -0.1624],
                  [-0.7036, 1.6975, 0.0061],
                  [0.003, 0.0136, 0.9834]])


def white_xyz(w):
    return np.array([w[0] / w[1], 1.0, (1 - w[0] - w[1]) / w[1]])


def npm(space):
    white, prims = space
    p = np.array([[x for x, _ in prims], [y for _, y in prims],
                  [1 - x - y for x, y in prims]])
    s = np.linalg.solve(p, white_xyz(white))
    return p @ np.diag(s)


def rgb_to_rgb(i, j):
    if i == j:
        return np.eye(3)
    a = npm(SPACES[i])
    b = np.linalg.inv(npm(SPACES[j]))
    wi, wj = SPACES[i][0], SPACES[j][0]
    if abs(wi[0] - wj[0]) > 0.001 or abs(wi[1] - wj[1]) > 0.001:
        s = CAT02 @ white_xyz(wi)
        d = CAT02 @ white_xyz(wj)
        c = np.linalg.inv(CAT02) @ np.diag(d / s) @ CAT02
        return b @ c @ a
    return b @ a


def round_half_away(v):
    v = float(np.float32(v))
    return np.floor(v + 0.5) if v >= 0 else np.ceil(v - 0.5)


def ycbcr4(space):
    kr, kg, kb = npm(space)[1]
    rows = [kr, kg, kb,
            -kr / (2 * (1 - kb)), -kg / (2 * (1 - kb)), 0.5,
            0.5, -kg / (2 * (1 - kr)), -kb / (2 * (1 - kr))]
    rows = [round_half_away(v * 1e4) / 1e4 for v in rows]
    rows[1] += 1 - (rows[0] + rows[1] + rows[2])
    return rows


def fmt(values):
    return " ".join(repr(float(v)) for v in values)


def main():
    with open(os.path.join(HERE, "pq.txt"), "w") as f:
        for x in [0.0, 1e-4, 0.01, 0.1, 0.25, 0.5, 0.508, 0.58, 0.75, 0.9, 1.0]:
            f.write(f"{fmt([x, pq_eotf(x), pq_inverse(x)])}\n")
    with open(os.path.join(HERE, "colorspaces.txt"), "w") as f:
        for i, space in enumerate(SPACES):
            f.write(f"npm {i} {fmt(npm(space).flatten())}\n")
        for i in range(len(SPACES)):
            for j in range(len(SPACES)):
                f.write(f"rgb {i} {j} {fmt(rgb_to_rgb(i, j).flatten())}\n")
        for i, space in enumerate(SPACES):
            f.write(f"ycbcr4 {i} {fmt(ycbcr4(space))}\n")


if __name__ == "__main__":
    main()
