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


def clip_round(x, half):
    out = np.where(x < 0, 0, np.where(x > 65535, 65535, np.trunc(x + half)))
    return out.astype(np.uint16)


def colour_matrix():
    lines, pitch = (int(v) for v in np.fromfile(folder / "shape.i64", dtype=np.int64))
    planes = np.fromfile(folder / "in.u16", dtype=np.uint16).reshape(3, lines, pitch)
    shd = np.fromfile(folder / "shd.u16", dtype=np.uint16).reshape(3, lines, pitch)
    m = np.fromfile(folder / "matrix.f64", dtype=np.float64)
    offs = np.fromfile(folder / "offsets.f64", dtype=np.float64)
    # Single precision in the kernels' order of operations.
    m32, o32, h32 = m.astype(np.float32), offs.astype(np.float32), np.float32(0.5)
    r, g, b = (p.astype(np.float32) for p in planes)
    gain = np.float32(2.0 ** -15)
    sr, sg, sb = ((s.astype(np.float32) * gain) * p for s, p in zip(shd, (r, g, b)))
    shaded = [(m32[3 * c + 1] * sg + m32[3 * c] * sr) + m32[3 * c + 2] * sb for c in range(3)]
    np.asarray([clip_round(x, h32) for x in shaded]).tofile(folder / "shade.expected")
    offset = [((m32[3 * c] * r + o32[c]) + m32[3 * c + 1] * g) + m32[3 * c + 2] * b for c in range(3)]
    np.asarray([clip_round(x, h32) for x in offset]).tofile(folder / "offs.expected")
    # The SSE members: the gain after the product, offsets last, halves to even.
    vr, vg, vb = ((p * s.astype(np.float32)) * gain for p, s in zip((r, g, b), shd))
    sse_shade = [(m32[3 * c] * vr + m32[3 * c + 1] * vg) + m32[3 * c + 2] * vb for c in range(3)]
    sse_offs = [((m32[3 * c] * r + m32[3 * c + 1] * g) + m32[3 * c + 2] * b) + o32[c] for c in range(3)]
    for name, values in (("sse_shade", sse_shade), ("sse_offs", sse_offs)):
        np.asarray([np.rint(np.clip(x, 0, 65535)) for x in values]).astype(np.uint16).tofile(folder / (name + ".expected"))
    # Double precision for the matrix front-end.
    s = [(p.astype(np.float64) * q) * 2.0 ** -15 for p, q in zip(planes, shd)]
    double = [m[3 * c] * s[0] + m[3 * c + 1] * s[1] + m[3 * c + 2] * s[2] for c in range(3)]
    np.asarray([clip_round(x, 0.5) for x in double]).tofile(folder / "pure.expected")


def lut():
    src = np.fromfile(folder / "src.u16", dtype=np.uint16)
    np.take(np.fromfile(folder / "lut.u16", dtype=np.uint16), src).tofile(folder / "lut16.expected")
    np.take(np.fromfile(folder / "lut.f32", dtype=np.float32), src).tofile(folder / "lutf.expected")


SHAPES = {"0403_16": (16, 4, 3, (0, 1, 2)), "0403_24": (24, 4, 3, (0, 1, 2)),
          "0803_24": (24, 8, 3, (0, 2, 5)), "0808_24": (24, 8, 8, (0,) * 8)}


def phase_filters(name):
    """Windowed-sinc phase filters, one row per output phase, each summing to 1."""
    taps, group, outputs, starts = SHAPES[name]
    cutoff = outputs / group if outputs < group else 0.8
    rows = []
    for k in range(outputs):
        # The output's position within its window, and for 8:8 a cutoff per phase.
        shift = k * group / outputs - starts[k] if outputs < group else 0.5
        c = cutoff if outputs < group else 0.5 + 0.05 * k
        i = np.arange(taps)
        t = i - (taps - 1) / 2 - shift
        row = c * np.sinc(c * t) * np.hanning(taps + 2)[1:-1]
        rows.append(row / row.sum())
    return np.asarray(rows)


def fixed_point(filters):
    """The rows as taps summing to 16384, the missing codes on each row's largest tap."""
    scaled = filters / filters.sum(axis=1, keepdims=True) * 16384
    taps = np.trunc(np.where(scaled >= 1.0, scaled + 0.5, scaled - 0.5))
    for row in taps:
        row[np.argmax(np.abs(row))] += 16384 - row.sum()
    return taps / 16384


def polyphase_pass(a, name, filters, count, low=0):
    taps, group, outputs, starts = SHAPES[name]
    cols = []
    for o in range(count):
        g, k = divmod(o, outputs)
        start = group * g + starts[k]
        cols.append(a[:, start:start + taps].astype(np.float64) @ filters[k])
    return np.clip(np.floor(np.asarray(cols).T + 0.5), low, 65535)


def filters():
    for name in SHAPES:
        phase_filters(name).tofile(folder / (name + ".f64"))


def polyphase():
    for name in SHAPES:
        lines, pitch, out_x, out_y = (int(v) for v in np.fromfile(folder / (name + ".shape"), dtype=np.int64))
        plane = np.fromfile(folder / (name + ".u16"), dtype=np.uint16).reshape(lines, pitch)
        f = fixed_point(phase_filters(name))
        horizontal = polyphase_pass(plane, name, f, out_x)
        vertical = polyphase_pass(horizontal.T, name, f, out_y).T
        vertical.astype(np.uint16).tofile(folder / (name + ".expected"))
        # With a signed intermediate plane, as the SSE 8:8 filter keeps it.
        horizontal = polyphase_pass(plane, name, f, out_x, low=-65536)
        vertical = polyphase_pass(horizontal.T, name, f, out_y).T
        vertical.astype(np.uint16).tofile(folder / (name + ".signed"))
        # Each set's own arithmetic: halved samples, 14-bit taps, its rounding.
        cycle = {"0403_16": 4, "0403_24": 4, "0803_24": 8, "0808_24": 88}[name]
        rows = phase_filters(name)
        for mode in ("plain", "sse"):
            first, second = arithmetic(mode, cycle, rows, rows)
            mid = run_pass(plane, cycle, rows.shape[1], out_x, first)
            run_pass(mid.T, cycle, rows.shape[1], out_y, second).T.astype(np.uint16).tofile(folder / (name + "." + mode))


def fixed_rows(rows):
    """13-bit taps of the reference arithmetic: rounded, each row's rounded sum kept by
    moving the taps that rounding moved furthest."""
    out = []
    for row in rows:
        scaled = row * 8192
        taps = np.trunc(scaled + np.copysign(0.5, scaled)).astype(np.int64)
        total = scaled.sum()
        missing = int(np.trunc(total + np.copysign(0.5, total))) - int(taps.sum())
        step = 1 if missing > 0 else -1
        order = np.argsort(-step * (scaled - taps), kind="stable")
        for k in range(abs(missing)):
            taps[order[k]] += step
        out.append(taps)
    return np.asarray(out)


def reference():
    """The reference reductions: 13-bit taps for the fixed-point lengths."""
    for name, group, starts, fixed in (("ref0403_24", 4, (0, 1, 2), True), ("ref0803_24", 8, (0, 2, 5), True),
                                       ("ref0403_20", 4, (0, 1, 2), False)):
        lines, pitch, out_x, out_y = (int(v) for v in np.fromfile(folder / (name + ".shape"), dtype=np.int64))
        plane = np.fromfile(folder / (name + ".u16"), dtype=np.uint16).reshape(lines, pitch)
        f = np.fromfile(folder / (name + ".f64"), dtype=np.float64).reshape(3, -1)
        if fixed:
            f = fixed_rows(f) / 8192
        taps = f.shape[1]

        def one_pass(a, count):
            cols = []
            for o in range(count):
                g, k = divmod(o, 3)
                start = group * g + starts[k]
                cols.append(a[:, start:start + taps].astype(np.float64) @ f[k])
            return np.asarray(cols).T

        mid = one_pass(plane, out_x)
        out = one_pass(mid.T, out_y).T
        np.clip(np.floor(out + 0.5), 0, 65535).astype(np.uint16).tofile(folder / (name + ".expected"))


# The front-ends' cycles: input pixels per group, window starts of the phases
# and, for the N:3 cycles, the phase shifts the kernels are built with.
CYCLES = {4: (4, (0, 1, 2), (-0.5, -1 / 6, 1 / 6)), 8: (8, (0, 2, 5), (-0.5, 1 / 6, -1 / 6)),
          81: (8, (0, 2, 5), (0.8333333333333333, 1.5, 1.1666666666666665)), 88: (8, (0,) * 8, None)}


def sigma(x, c):
    """Band-limited value of the samples c at the positions x, with numpy.sinc."""
    x = np.atleast_1d(np.asarray(x, dtype=np.float64))
    return np.sinc(x[:, None] - np.arange(len(c))[None, :]) @ c


def front_end_kernels(cycle, taps, shift):
    n = len(taps)
    j = np.arange(n, dtype=np.float64)
    if cycle == 88:
        rows = [sigma(j + 3.5 - i + shift, taps) for i in range(8)]
    else:
        resampled = sigma(j + shift, taps)
        rows = [sigma(j - s, resampled) for s in CYCLES[cycle][2]]
    return np.asarray([r / np.cumsum(r)[-1] for r in rows])


def fir_map16(rows):
    """Taps summing to 16384: rounded half away from 1, the rest on the largest."""
    out = []
    for row in rows:
        d = row / np.cumsum(row)[-1] * 16384
        t = np.trunc(np.where(d >= 1.0, d + 0.5, d - 0.5)).astype(np.int64)
        t[np.argmax(np.abs(t))] += 16384 - t.sum()
        out.append(t)
    return np.asarray(out)


def windows(a, cycle, taps, count):
    group, starts, _ = CYCLES[cycle]
    phases = len(starts)
    for o in range(count):
        g, k = divmod(o, phases)
        yield k, a[:, group * g + starts[k]:group * g + starts[k] + taps]


def run_pass(a, cycle, taps, count, one):
    return np.asarray([one(w, k) for k, w in windows(a, cycle, taps, count)]).T


def arithmetic(mode, cycle, h, v):
    """One pass function per pass, as each kernel set computes."""
    if mode.startswith("float"):
        # The 16-bit sets hold their intermediate plane in 16 bits (the SSE 8:8
        # filter signed), the reference arithmetic in wide integers.
        low, high = {"float_reference": (-np.inf, np.inf), "float_sse88": (-65536, 65535)}.get(mode, (0, 65535))
        return (lambda w, k: np.clip(w.astype(np.float64) @ h[k], low, high)), (lambda w, k: w @ v[k])
    if mode == "reference":
        ht, vt = fixed_rows(h), fixed_rows(v)

        def div(s):
            return (s + 4096) >> 13
        return (lambda w, k: div(w.astype(np.int64) @ ht[k])), (lambda w, k: np.clip(div(w @ vt[k]), 0, 65535))
    ht, vt = fir_map16(h), fir_map16(v)
    if mode == "sse" and cycle == 88:
        def first(w, k):
            t = ((w.astype(np.int64) >> 1) @ ht[k] + 4096) >> 14
            return np.clip(t, -32768, 32767)

        def second(w, k):
            return 2 * np.clip((np.maximum(w @ vt[k], 0) + 4096) >> 14, 0, 32767)
        return first, second
    rounding = 4096

    def one(t):
        def f(w, k):
            s = (w.astype(np.int64) >> 1) @ t[k]
            if mode == "sse":
                return (np.clip(s, 0, 0x1FFFC000) + rounding) >> 13
            return np.where(s < 0, 0, np.where(s > 0x1FFFC000, 65535, (s + rounding) >> 13))
        return f
    return one(ht), one(vt)


def front_end():
    """Every case_<i>: the plane reduced in double precision and in the case's arithmetic."""
    modes = {0: "reference", 1: "plain", 2: "plain", 3: "sse"}
    for head in sorted(folder.glob("case_*.f64")):
        values = np.fromfile(head, dtype=np.float64)
        library, cycle, in_y, in_x, out_y, out_x, sx, sy = values[:8]
        taps = values[8:]
        plane = np.fromfile(head.with_suffix(".u16"), dtype=np.uint16).reshape(int(in_y), int(in_x))
        cycle = int(cycle)
        h, v = front_end_kernels(cycle, taps, sx), front_end_kernels(cycle, taps, sy)
        exact = "float_" + modes[int(library)] + ("88" if cycle == 88 else "")
        for mode, suffix in ((exact, ".float"), (modes[int(library)], ".expected")):
            first, second = arithmetic(mode, cycle, h, v)
            mid = run_pass(plane, cycle, len(taps), int(out_x), first)
            out = run_pass(mid.T, cycle, len(taps), int(out_y), second).T
            np.clip(np.floor(out + 0.5), 0, 65535).astype(np.uint16).tofile(head.with_suffix(suffix))


def legacy():
    """The older interleaved 4:3 reduction: float kernels, 14-bit taps, 64-bit sums."""
    lines, columns = (int(v) for v in np.fromfile(folder / "legacy.shape", dtype=np.int64))
    planes = np.fromfile(folder / "legacy.u16", dtype=np.uint16).reshape(3, lines, columns).astype(np.int64)
    filters = np.fromfile(folder / "legacy.f64", dtype=np.float64).reshape(3, 18)
    k = np.arange(16, dtype=np.float64)

    def shifted(f, shift):
        return sigma(k + shift, f[2:])

    sets = {"A": [shifted(filters[0], filters[0][0]), filters[1][2:], shifted(filters[2], filters[2][0])],
            "B": [shifted(filters[0], filters[0][1]), filters[1][2:], shifted(filters[2], filters[2][1])]}
    taps = {}
    for name, sources in sets.items():
        rows = [sigma(k + x, t).astype(np.float32) for t in sources for x in (0.5, 1 / 6, -1 / 6)]
        taps[name] = np.trunc(np.asarray(rows).astype(np.float64) * 16384.0).astype(np.int64)

    def one_pass(a, t):
        groups = (a.shape[2] - 15) // 4 if a.shape[2] >= 15 else 0
        out = np.zeros((3, a.shape[1], 3 * groups), dtype=np.int64)
        for c in range(3):
            for g in range(groups):
                for p in range(3):
                    s = a[c][:, 4 * g + p:4 * g + p + 16] @ t[p + 3 * c]
                    out[c][:, 3 * g + p] = np.clip(np.sign(s) * (np.abs(s) // 16384), 0, 65535)
        return out

    mid = one_pass(planes, taps["A"])
    out = one_pass(mid.transpose(0, 2, 1), taps["B"]).transpose(0, 2, 1)
    out.astype(np.uint16).tofile(folder / "legacy.expected")


TASKS = {"reference": reference, "filters": filters, "polyphase": polyphase, "freqz": freqz, "colour_matrix": colour_matrix, "lut": lut, "front_end": front_end, "legacy": legacy}

TASKS[task]()
