#!/usr/bin/env python3
"""The complete function of an older-pipeline branch (node 11) on a 33-point
lattice, evaluated with numpy from the published formulas: printer-light
offsets (ASC CDL with slope 1 and power 1, clamped), the user tone table
(linear interpolation), the normalised tone map (the gamma-2.725 power curve
with linear segment decodes, then input range -> output range in light), the
saturation of matrix A about the Rec. 709 luma weights (clamped), the
encoding power curve and the per-channel video curves (gain, offset, clamp,
power).

  vesta_reference.py OUT TABLE key=value...

TABLE holds the tone table as little-endian u16; OUT receives the lattice
as little-endian u16 RGB triples, blue index fastest.
"""
import sys

import numpy as np

N = 33
FLOOR = 0.0012210012646391988
A = np.array([[1.485007, -0.401216, -0.083791],
              [-0.033732, 1.282887, -0.249155],
              [0.010776, -0.122018, 1.111242]])
LUMA = np.array([0.212639, 0.715169, 0.072192])


class Pfwl:
    def __init__(self, gamma, offset):
        self.g, self.a = gamma, offset
        self.vbreak = offset / (gamma - 1.0)
        self.lbreak = ((self.vbreak + offset) / (1.0 + offset)) ** gamma
        self.slope = self.vbreak / self.lbreak

    def decode(self, v):
        return np.where(v > self.vbreak, np.power(np.maximum((v + self.a) / (1 + self.a), 0), self.g),
                        v / self.slope)

    def encode(self, light):
        return np.where(light > self.lbreak,
                        (1 + self.a) * np.power(np.maximum(light, 0), 1 / self.g) - self.a,
                        light * self.slope)


def table_curve(table, max_value, x):
    n = len(table)
    p = np.clip(x, 0.0, 1.0) * (n - 1)
    i = np.minimum(p.astype(np.int64), n - 2)
    f = p - i
    return (table[i] * (1 - f) + table[i + 1] * f) / max_value


def main():
    out, table_path = sys.argv[1:3]
    f = {k: float(v) for k, v in (a.split("=", 1) for a in sys.argv[3:])}
    table = np.fromfile(table_path, dtype="<u2").astype(np.float64)
    pf = Pfwl(2.725, 0.097)
    axis = np.arange(N) / (N - 1.0)
    r, g, b = np.meshgrid(axis, axis, axis, indexing="ij")
    rgb = np.stack([r.ravel(), g.ravel(), b.ravel()], axis=1)

    printer = np.array([f["printer_r"], f["printer_g"], f["printer_b"]])
    x = np.clip(rgb + printer, 0.0, 1.0)

    def tone(v):
        return pf.decode(table_curve(table, f["max_value"], v))
    low, high = tone(np.array(f["in_low"])), tone(np.array(f["in_high"]))
    gain = (1.0 - FLOOR) / (high - low)
    offset = FLOOR - gain * low
    x = np.clip(tone(x) * gain + offset, 0.0, 1.0)

    s = f["saturation"]
    m = s * A + (1 - s) * (LUMA @ A)[np.newaxis, :]
    x = np.clip(x @ m.T, 0.0, 1.0)

    x = pf.encode(x)
    gains = np.array([f["gain_r"], f["gain_g"], f["gain_b"]])
    offsets = np.array([f["offset_r"], f["offset_g"], f["offset_b"]])
    gammas = np.array([f["gamma_r"], f["gamma_g"], f["gamma_b"]])
    x = np.power(np.clip(x * gains + offsets, 0.0, 1.0), gammas)

    codes = (np.clip(x, 0.0, 1.0) * 65535 + 0.5).astype(np.int64)
    codes.astype("<u2").tofile(out)


if __name__ == "__main__":
    main()
