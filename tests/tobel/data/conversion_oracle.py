"""Reference element conversions computed with NumPy.

Usage: conversion_oracle.py <folder>
Reads the source arrays the test wrote into <folder> and writes the converted
arrays next to them, each as raw little-endian elements.
"""
import pathlib
import sys

import numpy as np

folder = pathlib.Path(sys.argv[1])


def load(name, dtype):
    return np.fromfile(folder / name, dtype=dtype)


def save(name, array):
    array.tofile(folder / name)


to_half = load("to_half.f64", np.float64)
# double -> float (nearest, ties to even) -> half (nearest, ties to even);
# values beyond the half range become infinities, as intended.
with np.errstate(over="ignore"):
    save("half_from_f64.u16", to_half.astype(np.float32).astype(np.float16).view(np.uint16))

to_trunc = load("to_trunc.f64", np.float64)
truncated = np.trunc(to_trunc).astype(np.int64)
save("u8_from_f64.u8", truncated.astype(np.uint8))
save("u16_from_f64.u16", truncated.astype(np.uint16))
save("u16_from_f32.u16", np.trunc(to_trunc.astype(np.float32)).astype(np.int64).astype(np.uint16))

ints = load("ints.i32", np.int32)
save("u16_from_i32.u16", ints.astype(np.uint16))
save("u8_from_i32.u8", ints.astype(np.uint8))
save("f32_from_i32.f32", ints.astype(np.float32))

uints = load("uints.u32", np.uint32)
save("f32_from_u32.f32", uints.astype(np.float32))
save("u8_from_u32.u8", uints.astype(np.uint8))
save("u16_from_u32.u16", uints.astype(np.uint16))
