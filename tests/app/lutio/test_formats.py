"""Every export format at every offered size, read back by an independent
reader: OpenColorIO where it reads the format, else a parser of the test
tree written from the format's description (lutio_readers)."""

import os
import tempfile
import unittest

import PyOpenColorIO as OCIO

import lutio_readers
from lutio_testing import EXPORT_TABLE, expected_points, grid_inputs, lattice_bytes, lutio

FLOAT = 1e-6        # six decimals
BITS_10 = 0.5 / 1023
BITS_12 = 0.5 / 4095
BITS_16 = 0.5 / 65535


def read_with_ocio(path, n):
    """{(i, j, k): (r, g, b)} as OpenColorIO applies the file at the grid points."""
    transform = OCIO.FileTransform(src=path, interpolation=OCIO.INTERP_LINEAR)
    processor = OCIO.Config.CreateRaw().getProcessor(transform).getDefaultCPUProcessor()
    inputs = grid_inputs(n)
    flat = processor.applyRGB([c for point in inputs for c in point])
    result = {}
    for index, point in enumerate(inputs):
        key = tuple(round(c * (n - 1)) for c in point)
        result[key] = tuple(flat[3 * index:3 * index + 3])
    return result


# format id: (reader, tolerance of the format's quantisation)
READERS = {
    "adobe3d": (read_with_ocio, FLOAT),
    "davinci3d": (read_with_ocio, FLOAT),
    "silverstack3d": (read_with_ocio, FLOAT),
}


class FormatTest(unittest.TestCase):
    def test_every_format_at_every_size_reads_back_as_the_lattice(self):
        self.assertEqual(sorted(READERS), sorted(f for f, _, _ in EXPORT_TABLE))
        with tempfile.TemporaryDirectory() as folder:
            for format_id, extension, sizes in EXPORT_TABLE:
                reader, tolerance = READERS[format_id]
                for n in sizes:
                    with self.subTest(format_id=format_id, size=n):
                        path = os.path.join(folder, "%s-%d.%s" % (format_id, n, extension))
                        self.assertEqual(lutio.api.buffer_to_lut3dfile(
                            lattice_bytes(n), n, format_id, n, path), lutio.api.OK)
                        self.assert_agrees(reader(path, n), expected_points(n), tolerance)

    def assert_agrees(self, actual, expected, tolerance):
        self.assertEqual(len(actual), len(expected))
        worst = max(abs(a - e) for key in expected
                    for a, e in zip(actual[key], expected[key]))
        self.assertLessEqual(worst, tolerance * 1.0001)


if __name__ == "__main__":
    unittest.main()
