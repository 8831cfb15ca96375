"""Independent single-precision model of the decoder's Y'CbCr to RGB rule.

  rgb_model.py v216 IN WIDTH HEIGHT ROWBYTES MATRIX FULLSCALE OUT
      IN holds HEIGHT rows of 'v216' (ROWBYTES apart); OUT gets HEIGHT x WIDTH x 3
      little-endian uint16 R, G, B values as the 4:2:2 converters must give them.
  rgb_model.py 444 IN COUNT MATRIX FULLSCALE OUT
      IN holds COUNT macroblocks of 12 x 64 little-endian int16 decoded samples;
      OUT gets COUNT x 16 x 16 x 3 uint16 R, G, B values of the 4:4:4 writers.
  rgb_model.py y416 IN WIDTH HEIGHT ROWBYTES MATRIX FULLSCALE OUT
      IN holds HEIGHT rows of 'y416' of a 4:4:4 frame; OUT as for v216, by the
      rule of the 4:4:4 writers on the samples the 'y416' values stand for.
  rgb_model.py factors MATRIX FULLSCALE Q
      prints the five factors' float32 bit patterns in hexadecimal.
Several jobs may follow one another, each after a "+" argument: one start of
Python and numpy serves them all.
Every product and sum is rounded to float32 (numpy never fuses them); results
round to nearest with ties to even and clamp to [0, FULLSCALE].
"""
import sys

import numpy as np

F32 = np.float32


def factors(matrix, full, q):
    kr, kb = {1: (0.2126, 0.0722), 9: (0.2627, 0.0593)}.get(matrix, (0.299, 0.114))
    kg = 1.0 - kr - kb
    f = float(full)
    return (F32(f / 876 / q), F32(f * (2 - 2 * kr) / 896 / q), F32(-f * 2 * kr * (1 - kr) / kg / 896 / q),
            F32(-f * 2 * kb * (1 - kb) / kg / 896 / q), F32(f * (2 - 2 * kb) / 896 / q))


def finish(value, full):
    return np.clip(np.rint(value).astype(np.int64), 0, full).astype(np.uint16)


def model_422(path, width, height, row_bytes, matrix, full, out):
    k_y, k_r, k_gr, k_gb, k_b = factors(matrix, full, 64)
    h_r, h_gr, h_gb, h_b = F32(k_r / F32(2)), F32(k_gr / F32(2)), F32(k_gb / F32(2)), F32(k_b / F32(2))
    raw = np.fromfile(path, dtype=np.uint8).reshape(height, row_bytes)
    pairs = (width + 1) // 2
    groups = raw[:, :pairs * 8].copy().view('<u2').reshape(height, pairs, 4).astype(np.int64)
    following = np.array([j + 1 if width - 2 * j >= 3 else j for j in range(pairs)])
    cb = (groups[:, :, 0] - 32768).astype(F32)
    cr = (groups[:, :, 2] - 32768).astype(F32)
    sb = cb + (groups[:, following, 0] - 32768).astype(F32)
    sr = cr + (groups[:, following, 2] - 32768).astype(F32)
    y0 = k_y * (groups[:, :, 1] - 4096).astype(F32)
    y1 = k_y * (groups[:, :, 3] - 4096).astype(F32)
    rgb = np.zeros((height, pairs * 2, 3), dtype=np.uint16)
    rgb[:, 0::2, 0] = finish(y0 + k_r * cr, full)
    rgb[:, 0::2, 1] = finish(y0 + (k_gr * cr + k_gb * cb), full)
    rgb[:, 0::2, 2] = finish(y0 + k_b * cb, full)
    rgb[:, 1::2, 0] = finish(y1 + h_r * sr, full)
    rgb[:, 1::2, 1] = finish(y1 + (h_gr * sr + h_gb * sb), full)
    rgb[:, 1::2, 2] = finish(y1 + h_b * sb, full)
    rgb[:, :width].astype('<u2').tofile(out)


def convert_444(luma, cb, cr, matrix, full):
    k_y, k_r, k_gr, k_gb, k_b = factors(matrix, full, 8)
    y = k_y * (luma + 3584).astype(F32)
    cbf = cb.astype(F32)
    crf = cr.astype(F32)
    return np.stack([finish(y + k_r * crf, full), finish((y + k_gb * cbf) + k_gr * crf, full),
                     finish(y + k_b * cbf, full)], axis=-1)


def model_y416(path, width, height, row_bytes, matrix, full, out):
    raw = np.fromfile(path, dtype=np.uint8).reshape(height, row_bytes)
    pixels = raw[:, :width * 8].copy().view('<u2').reshape(height, width, 4).astype(np.int64)
    samples = (pixels - 32768) // 8
    convert_444(samples[:, :, 1], samples[:, :, 2], samples[:, :, 3], matrix, full).astype('<u2').tofile(out)


def model_444(path, count, matrix, full, out):
    blocks = np.fromfile(path, dtype='<i2').reshape(count, 12, 8, 8).astype(np.int64)
    luma = np.zeros((count, 16, 16), dtype=np.int64)
    cb = np.zeros_like(luma)
    cr = np.zeros_like(luma)
    for index, (top, left) in enumerate([(0, 0), (0, 8), (8, 0), (8, 8)]):
        luma[:, top:top + 8, left:left + 8] = blocks[:, index]
    for pair, (top, left) in enumerate([(0, 0), (8, 0), (0, 8), (8, 8)]):
        cb[:, top:top + 8, left:left + 8] = blocks[:, 4 + 2 * pair]
        cr[:, top:top + 8, left:left + 8] = blocks[:, 5 + 2 * pair]
    convert_444(luma, cb, cr, matrix, full).astype('<u2').tofile(out)


def run(args):
    if args[0] == 'v216':
        model_422(args[1], *map(int, args[2:7]), args[7])
    elif args[0] == 'y416':
        model_y416(args[1], *map(int, args[2:7]), args[7])
    elif args[0] == '444':
        model_444(args[1], *map(int, args[2:5]), args[5])
    elif args[0] == 'factors':
        values = factors(*map(int, args[1:4]))
        print(' '.join('%08X' % np.array([v], dtype=F32).view(np.uint32)[0] for v in values))
    else:
        raise SystemExit(__doc__)


def main(args):
    job = []
    for arg in args + ['+']:
        if arg != '+':
            job.append(arg)
            continue
        if not job:
            raise SystemExit(__doc__)
        run(job)
        job = []


if __name__ == '__main__':
    main(sys.argv[1:])
