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


DTYPES = {"u8": np.uint8, "i16": np.int16, "u16": np.uint16, "i32": np.int32, "u32": np.uint32,
          "f32": np.float32, "f64": np.float64, "f16": np.float16, "i64": np.int64, "u64": np.uint64}


def wrapped(dtype, compute):
    """An integer operation wrapped to dtype's width, computed in Python's exact integers."""
    info = np.iinfo(dtype)
    bits = info.bits
    def one(v):
        r = compute(int(v)) % (1 << bits)
        if info.min < 0 and r >= 1 << (bits - 1):
            r -= 1 << bits
        return r
    return np.vectorize(one, otypes=[object])


def planes():
    for tag, dtype in DTYPES.items():
        shape = path(tag + ".shape").read_text().split()
        lines, columns, y, dy, x, dx = (int(v) for v in shape[:6])
        full = np.fromfile(path(tag + ".full"), dtype=dtype).reshape(lines, columns)
        aoi = full[y:y + dy, x:x + dx]
        values = aoi.astype(np.float64)
        lines_index, columns_index = np.indices(values.shape)
        total = values.sum()
        np.array([values.mean(), values.var(ddof=1), (lines_index * values).sum() / total,
                  (columns_index * values).sum() / total]).tofile(path(tag + ".stats"))
        np.ascontiguousarray(np.rot90(aoi)).tofile(path(tag + ".rot90"))
        np.ascontiguousarray(aoi.T).tofile(path(tag + ".transpose"))
        if np.issubdtype(dtype, np.integer):
            s = int(shape[6])
            for name, op in (("add", lambda v: v + s), ("subtractfrom", lambda v: s - v),
                             ("multiply", lambda v: v * s)):
                result = wrapped(dtype, op)(aoi)
                np.array([int(v) for v in result.ravel()], dtype=object).astype(dtype).tofile(path(tag + "." + name))
        else:
            s = dtype(float(shape[6]))
            if dtype == np.float16:
                # half arithmetic is single precision, rounded back to half.
                a32, s32 = aoi.astype(np.float32), np.float32(s)
                results = {"add": a32 + s32, "subtractfrom": s32 - a32, "multiply": a32 * s32}
            else:
                results = {"add": aoi + s, "subtractfrom": s - aoi, "multiply": aoi * s}
            for name, result in results.items():
                result.astype(dtype).tofile(path(tag + "." + name))
            if dtype != np.float16:
                with np.errstate(invalid="ignore", divide="ignore"):
                    np.log(aoi).astype(dtype).tofile(path(tag + ".log"))
        if dtype in (np.uint16, np.int16):
            aoi.byteswap().tofile(path(tag + ".byteswap"))
        if dtype in (np.uint8, np.uint16):
            lut = np.fromfile(path(tag + ".lutdata"), dtype=dtype)
            lut[aoi].tofile(path(tag + ".lut"))


def text():
    for name in ("i32", "u8", "f16", "f64"):
        np.loadtxt(path(name + ".txt"), dtype=np.float64, ndmin=2).ravel().tofile(path(name + ".decoded"))
    shorts = np.array([-32768, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 32767], dtype=np.int16).reshape(3, 4)
    np.savetxt(path("saved_i16.txt"), shorts, fmt="%d")
    np.savetxt(path("saved_f32.txt"), np.array([[0.5, -0.25], [1000.125, 0.0]], dtype=np.float32), fmt="%.6f")


def gauss(lines, columns, cy, cx, sy, sx, amplitude):
    y, x = np.indices((lines, columns)).astype(np.float64)
    return amplitude * np.exp(-(x - cx) ** 2 / (2 * sx * sx) - (y - cy) ** 2 / (2 * sy * sy))


def zone(lines, columns, cy, cx, amplitude, k, width, mid):
    y, x = np.indices((lines, columns)).astype(np.float64)
    r2 = (x - cx) ** 2 + (y - cy) ** 2
    radius = float(max(lines, columns))
    return (0.5 + 0.5 * np.tanh((radius - np.sqrt(r2)) / width)) * np.sin(r2 * k / (2 * radius)) * amplitude + mid


def patterns():
    spot = gauss(31, 43, 10.3, 20.7, 3.5, 5.2, 1000.0)
    np.trunc(spot).tofile(path("gauss.expected"))
    spot.tofile(path("gauss_f64.expected"))
    np.trunc(zone(61, 67, 30.0, 33.5, 127.5, 0.9, 6.0, 127.5)).tofile(path("zone.expected"))
    zone(61, 67, 30.0, 33.5, 1.0, 0.9, 6.0, 0.0).astype(np.float32).astype(np.float64).tofile(path("zone_f32.expected"))
    v = np.arange(37) / 36.0 * (60000 - 100) + 100
    ramp = np.sign(v) * np.floor(np.abs(v) + 0.5)
    np.tile(ramp, (3, 1)).tofile(path("ramp.expected"))
    # Drawn where the spot reaches the threshold inside its enlarged box, -1 elsewhere.
    cy, cx, sy, sx, amplitude, threshold = 15.0, 42.0, 4.0, 6.0, 1000.0, 200.0
    g = np.log(threshold / amplitude)
    ry, rx = 1.2 * np.sqrt(-2 * sy * sy * g), 1.2 * np.sqrt(-2 * sx * sx * g)
    value = gauss(31, 43, cy, cx, sy, sx, amplitude)
    y, x = np.indices((31, 43))
    box = (y >= max(int(cy - ry), 0)) & (y <= min(int(cy + ry), 30)) & (x >= max(int(cx - rx), 0)) & (x <= min(int(cx + rx), 42))
    np.where(box & (value >= threshold), np.trunc(value), -1.0).tofile(path("threshold.expected"))


def masked():
    image = np.fromfile(path("image.u16"), dtype=np.uint16).astype(np.float64)
    mask = np.fromfile(path("mask.u8"), dtype=np.uint8)
    good, bad = image[mask != 0], image[mask == 0]
    lut = 65535 - np.arange(65536, dtype=np.float64)
    np.array([good.mean(), good.var(ddof=1), bad.mean(), bad.std(ddof=1),
              lut[good.astype(np.int64)].mean()]).tofile(path("masked.expected"))


def quantiles(counts, q):
    total = int(counts.sum())
    threshold = int(q / 100.0 * total)
    low = int(np.argmax(np.cumsum(counts) >= threshold))
    high = len(counts) - 1 - int(np.argmax(np.cumsum(counts[::-1]) >= threshold))
    return low, high


def histogram():
    first = np.fromfile(path("first.u16"), dtype=np.uint16)
    second = np.fromfile(path("second.u16"), dtype=np.uint16)
    mask = np.fromfile(path("mask.u8"), dtype=np.uint8)
    counts, _ = np.histogram(np.minimum(second // 4, 99), bins=100, range=(0, 100))
    counts.astype(np.int32).tofile(path("hist_w4.expected"))
    np.array([second.astype(np.float64).mean()]).tofile(path("mean.expected"))
    plain, _ = np.histogram(np.minimum(first, 299), bins=300, range=(0, 300))
    plain.astype(np.uint16).tofile(path("hist_plain.expected"))
    np.array([quantiles(counts, q) for q in (0, 1, 10, 50, 90, 99, 100)], dtype=np.int32).tofile(
        path("quantiles.expected"))
    selected = mask != 0
    inside = selected & (first < 256) & (second < 256)
    joint, _, _ = np.histogram2d(first[inside], second[inside], bins=256, range=[[0, 256], [0, 256]])
    joint.astype(np.uint32).tofile(path("joint.expected"))
    np.array([int((selected & ~inside).sum())], dtype=np.int32).tofile(path("joint_outside.expected"))


def microscan():
    lines, columns = 13, 21
    m00, m01, m10, m11 = np.fromfile(path("small.u16"), dtype=np.uint16).reshape(4, lines, columns)
    large = np.empty((2 * lines, 2 * columns), dtype=np.uint16)
    large[0::2, 0::2], large[0::2, 1::2], large[1::2, 1::2], large[1::2, 0::2] = m00, m01, m10, m11
    large.tofile(path("woven.expected"))
    groups = large.reshape(2 * lines, -1, 7)
    np.ascontiguousarray(groups.transpose(0, 2, 1)).tofile(path("resorted.expected"))
    np.ascontiguousarray(large.reshape(2 * lines, -1, 6).transpose(0, 2, 1)).tofile(path("resort32.expected"))


TASKS = {"microscan": microscan, "histogram": histogram, "masked": masked, "vecfile": vecfile, "planes": planes, "text": text, "patterns": patterns}

TASKS[task]()
