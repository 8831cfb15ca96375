#!/usr/bin/python3
"""Reference values of the video look's target stage, from the published
formulas with numpy (run with Debian's python3; writes video_targets.txt
beside this script).

Each line: "<entry> r g b R G B": the look's display values (r, g, b) in
[0, 1] and the target signal (R, G, B) for registry entry 0 (Rec. 709 /
BT.1886), 1 (Rec. 2020, gamma 2.4), 3 (P3 D65, gamma 2.6), 5 (Rec. 2100 PQ,
SMPTE ST 2084) and 6 (Rec. 2100 HLG, ITU-R BT.2100).

- SDR: decode with the gamma-2.725 power function with linear segment (the
  look's display), K to linear Rec. 709, Rec. 709 to the target's primaries
  (both D65, no adaptation), clip to [0, 1], encode with the target's power
  function with linear segment (2.725/0.097 for gamma 2.4, 3/0.112 for 2.6).
- PQ: ST 2084 EOTF, the look's display to Rec. 2020 matrix, clip, inverse
  EOTF, clip to [0.001, 1000] cd/m2.
- HLG: the PQ display light relative to a 1000 cd/m2 peak, the inverse of
  the HLG system gamma (1.2 at 1000 cd/m2) and the BT.2100 HLG OETF.
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

M1 = 2610 / 16384
M2 = 2523 / 32
C1 = 3424 / 4096
C2 = 2413 / 128
C3 = 2392 / 128


def pq_eotf(e):
    p = e ** (1 / M2)
    return (max(p - C1, 0) / (C2 - C3 * p)) ** (1 / M1)


def pq_inverse(y):
    p = y ** M1
    return ((C1 + C2 * p) / (1 + C3 * p)) ** M2


def pfwl(gamma, a):
    """Decode and encode of a power law whose linear segment is the tangent
    through the origin: the break lies at a / (gamma - 1)."""
    vb = a / (gamma - 1)
    lb = ((vb + a) / (1 + a)) ** gamma

    def decode(v):
        return v * lb / vb if v < vb else ((v + a) / (1 + a)) ** gamma

    def encode(light):
        return light * vb / lb if light < lb else (1 + a) * light ** (1 / gamma) - a

    return decode, encode


def npm(white, primaries):
    xyz = np.array([[x / y, 1.0, (1 - x - y) / y] for x, y in primaries]).T
    w = np.array([white[0] / white[1], 1.0, (1 - white[0] - white[1]) / white[1]])
    return xyz * np.linalg.solve(xyz, w)


D65 = (0.3127, 0.329)
R709 = [(0.64, 0.33), (0.3, 0.6), (0.15, 0.06)]
R2020 = [(0.708, 0.292), (0.17, 0.797), (0.131, 0.046)]
P3 = [(0.68, 0.32), (0.265, 0.69), (0.15, 0.06)]

K = np.array([[1.6175234, -0.5372866, -0.0802368],
              [-0.0705727, 1.3346131, -0.2640403],
              [-0.00516, -0.174476, 1.179636]])
HDR = np.array([[0.9906881, 0.0925397, -0.0832278],
                [0.0466322, 1.1875269, -0.2341591],
                [0.0014036, -0.094602, 1.0931984]])

LOOK_DECODE, _ = pfwl(2.725, 0.097)
SDR_TARGETS = {0: (R709, pfwl(2.725, 0.097)[1]), 1: (R2020, pfwl(2.725, 0.097)[1]),
               3: (P3, pfwl(3.0, 0.112)[1])}
PEAK = 1000.0


def sdr(entry, rgb):
    primaries, encode = SDR_TARGETS[entry]
    m = np.linalg.inv(npm(D65, primaries)) @ npm(D65, R709) @ K
    light = np.clip(m @ np.array([LOOK_DECODE(v) for v in rgb]), 0, 1)
    return [encode(v) for v in light]


def pq(rgb):
    light = np.clip(HDR @ np.array([pq_eotf(v) for v in rgb]), 0, 1)
    low, high = pq_inverse(0.001 / 10000), pq_inverse(PEAK / 10000)
    return [min(max(pq_inverse(v), low), high) for v in light]


def hlg(rgb):
    light = np.array([pq_eotf(v) * 10000 / PEAK for v in pq(rgb)])
    gamma = 1.2 + 0.42 * math.log10(PEAK / 1000)
    ys = 0.2627 * light[0] + 0.678 * light[1] + 0.0593 * light[2]
    scene = np.maximum(light * ys ** ((1 - gamma) / gamma), 0) * 12
    oetf = [0.5 * math.sqrt(e) if e <= 1 else 0.17883277 * math.log(e - 0.28466892) + 0.55991073
            for e in scene]
    return [min(max(v, 0), 1) for v in oetf]


# A handful of points of a 5-point lattice: the grey axis, primaries,
# secondaries and some mixed points.
LEVELS = [0.0, 0.25, 0.5, 0.75, 1.0]
POINTS = [(0, 0, 0), (1, 1, 1), (2, 2, 2), (4, 4, 4), (4, 0, 0), (0, 4, 0), (0, 0, 4),
          (4, 4, 0), (0, 3, 4), (3, 1, 2), (1, 3, 0), (2, 4, 1)]


def main():
    with open(os.path.join(HERE, "video_targets.txt"), "w") as out:
        for entry in (0, 1, 3, 5, 6):
            for point in POINTS:
                rgb = [LEVELS[i] for i in point]
                if entry in SDR_TARGETS:
                    result = sdr(entry, rgb)
                elif entry == 5:
                    result = pq(rgb)
                else:
                    result = hlg(rgb)
                out.write("%d %s %s\n" % (entry, " ".join(repr(v) for v in rgb),
                                         " ".join(repr(float(v)) for v in result)))


main()
