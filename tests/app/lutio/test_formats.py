"""Every export format at every offered size, read back by an independent
reader: OpenColorIO where it reads the format, else a parser of the test
tree written from the format's description (lutio_readers)."""

import hashlib
import os
import struct
import tempfile
import unittest

import PyOpenColorIO as OCIO

import lutio_readers
from lutio_testing import EXPORT_TABLE, expected_points, grid_inputs, lattice_bytes, lutio

FLOAT = 1e-6        # six decimals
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
    "scratch3d": (read_with_ocio, BITS_12),
    "autodesk3d": (read_with_ocio, BITS_12),
    "canon3d": (lutio_readers.read_canon, 0.5e-8),
    "cinetal3d": (read_with_ocio, BITS_12),
    "clipster3d": (lutio_readers.read_clipster, BITS_16),
    "codex3d": (read_with_ocio, FLOAT),
    "colorfront3d": (read_with_ocio, BITS_12),
    "cortex3d": (lutio_readers.read_nucoda, FLOAT),
    "davinci3d": (read_with_ocio, FLOAT),
    "filmlight3d": (read_with_ocio, FLOAT),
    "fsiv23d": (read_with_ocio, FLOAT),
    "fusion3d": (read_with_ocio, BITS_12),
    "nucodav23d": (lutio_readers.read_nucoda, FLOAT),
    "nuke3d": (read_with_ocio, FLOAT),
    "rio3d": (read_with_ocio, FLOAT),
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
        # OpenColorIO computes in single precision.
        self.assertLessEqual(worst, tolerance + 1e-6)


# Values where fixed-point formatting and integer codes are easily got
# wrong: signed zeros, halfway cases, subnormals, values just beside 0 and 1,
# huge ones.
AWKWARD = [0.0, -0.0, 1e300, -1e300, 5e-7, 4.9999995e-7, -5e-7, 1e-320, 0.5 / 4095,
           1.5 / 4095, 0.5 / 1023, 2.5 / 65535, 0.9999995, 1.0000005, 123456789.123456789,
           -2.5, 0.5, 1.0, 2.0 / 3, 1 / 3.0, 1e-7, 0.49999999999]

# SHA-256 of each file written from the awkward lattice, named "look": the
# bytes are pinned, so that a faster writer cannot change them unseen.
WRITTEN = [
    ("adobe3d", 16, "67aebb0277bf850a6ef8adf279dc6fe6aeeb5c0b10ac0f775121a2042f0de8b0"),
    ("scratch3d", 16, "7be9f1a7fa8e1375d8e2c22674ca47331e57e40b773ef6ccded89c808834e1c8"),
    ("autodesk3d", 16, "7be9f1a7fa8e1375d8e2c22674ca47331e57e40b773ef6ccded89c808834e1c8"),
    ("autodesk3d", 65, "be6b96cbeba96ed8046eb53f1cde2e3e9d35b29150a1f04c8dce53f5f834577d"),
    ("canon3d", 17, "c7e6c73ca081e7722028f6890def059ca48ed2603d08d2f73bd71f6a33ebea56"),
    ("cinetal3d", 16, "7be9f1a7fa8e1375d8e2c22674ca47331e57e40b773ef6ccded89c808834e1c8"),
    ("clipster3d", 17, "50d958fa156217911f81088b31b4e6d204f4b2c628f55e91ca660b3d079a4527"),
    ("codex3d", 17, "25f9db11441c089fb1137c87c5cb6e06aad60f78eedaf01b39bb13f082a155b0"),
    ("colorfront3d", 17, "66eaf0cc4ae74dac59b99e6c47435e90de91dcd2972cec5729800bfb5b559415"),
    ("cortex3d", 17, "f147523d1ec089ecc412a9b3982d00630789660f334c784f1718d182b151bda3"),
    ("davinci3d", 17, "25f9db11441c089fb1137c87c5cb6e06aad60f78eedaf01b39bb13f082a155b0"),
    ("davinci3d", 65, "6d2b903f6019e59612f0516ac5f36ace82b61e78acc9bcd57160fd20507ca25c"),
    ("filmlight3d", 16, "cbf23391f85adb42b4dba40fdc8c93823d088f10cd5b76e6b3f153b44219f9f9"),
    ("fsiv23d", 17, "25f9db11441c089fb1137c87c5cb6e06aad60f78eedaf01b39bb13f082a155b0"),
    ("fusion3d", 17, "6b5fb3fa8afd4b461f12199eb0e6d9149cee614ed7bbf478e5f14d597e64379f"),
    ("nucodav23d", 17, "c1cb73e61b8a477be58d349d08bea4a20a9c0db8f13ecfaf328cfe03dc31dd98"),
    ("nuke3d", 17, "1b8bd18cc9e7b6d57e03dea832de6591aa4610def3d939dff59ab9e1aaea10d5"),
    ("rio3d", 17, "25f9db11441c089fb1137c87c5cb6e06aad60f78eedaf01b39bb13f082a155b0"),
    ("silverstack3d", 17, "0bc7db69ee00bcb65887a8912da17212caaa34e5689c0812b20dfc99a45dcc41"),
]


def awkward_bytes(n):
    values = [AWKWARD[(i * 7) % len(AWKWARD)] for i in range(3 * n ** 3)]
    return struct.pack("<%dd" % len(values), *values)


class BytesTest(unittest.TestCase):
    def test_every_format_writes_exactly_its_pinned_bytes(self):
        extensions = {f: e for f, e, _ in EXPORT_TABLE}
        with tempfile.TemporaryDirectory() as folder:
            for format_id, n, digest in WRITTEN:
                with self.subTest(format_id=format_id, size=n):
                    path = os.path.join(folder, "look." + extensions[format_id])
                    self.assertEqual(lutio.api.buffer_to_lut3dfile(
                        awkward_bytes(n), n, format_id, n, path), lutio.api.OK)
                    with open(path, "rb") as written:
                        self.assertEqual(hashlib.sha256(written.read()).hexdigest(), digest)


# The opening lines each format must start with (lenient readers skip lines
# they do not know, so the round trip alone does not pin them down).
OPENINGS = [
    ("adobe3d", 16, ['TITLE "lut"', "LUT_3D_SIZE 16", "DOMAIN_MIN 0.0 0.0 0.0",
                     "DOMAIN_MAX 1.0 1.0 1.0"]),
    ("davinci3d", 65, ["# Written by Lumora", "LUT_3D_SIZE 65", "LUT_3D_INPUT_RANGE 0.0 1.0"]),
    ("silverstack3d", 17, ['TITLE "lut"', "LUT_3D_SIZE 17"]),
    ("autodesk3d", 17, ["3DMESH", "Mesh 4 12",
                        "0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023"]),
    ("autodesk3d", 65, ["3DMESH", "Mesh 6 12"]),
    ("autodesk3d", 16, ["0 68 136 205 273 341 409 477 546 614 682 750 818 887 955 1023"]),
    ("colorfront3d", 33, ["3DMESH", "Mesh 5 12"]),
    ("scratch3d", 17, ["0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023"]),
    ("filmlight3d", 32, ["# Truelight Cube v2.0", "# iDims     3", "# oDims     3",
                         "# width     32 32 32", "# lutLength 32", "", "# InputLUT",
                         "0.000000 0.000000 0.000000", "1.000000 1.000000 1.000000"]),
    ("nuke3d", 33, ["#Inventor V2.1 ascii", "", "Grid3 {", "  grid_size 33 33 33"]),
    ("nucodav23d", 17, ["NUCODA_3D_CUBE 2", "LUT_3D_SIZE 17"]),
    ("cortex3d", 17, ['TITLE "lut"', "NUCODA_3D_CUBE 2", "LUT_3D_SIZE 17"]),
    ("canon3d", 33, ["# Written by Lumora", "type gamut", "size 33", "bit 32F", "order top",
                     "interval Equal", "name lut"]),
]


class OpeningTest(unittest.TestCase):
    def test_each_format_opens_with_its_keywords(self):
        extensions = {f: e for f, e, _ in EXPORT_TABLE}
        with tempfile.TemporaryDirectory() as folder:
            for format_id, n, opening in OPENINGS:
                with self.subTest(format_id=format_id, size=n):
                    path = os.path.join(folder, "lut." + extensions[format_id])
                    self.assertEqual(lutio.api.buffer_to_lut3dfile(
                        lattice_bytes(n), n, format_id, n, path), lutio.api.OK)
                    with open(path, "rb") as written:
                        lines = written.read().decode("ascii").split("\n")
                    self.assertEqual(lines[:len(opening)], opening)

    def test_the_xml_stays_well_formed_whatever_the_file_name(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'a\x01 <&> "b\'.xml')
            self.assertEqual(lutio.api.buffer_to_lut3dfile(
                lattice_bytes(17), 17, "clipster3d", 17, path), lutio.api.OK)
            lutio_readers.read_clipster(path, 17)


def overshooting(r, g, b):
    """A look whose outputs leave 0..1 on both sides."""
    return (1.5 * r - 0.25, g, 0.5 - b)


def far_outside(r, g, b):
    """Outputs at the ends of the double range where the red input is high."""
    return (1.7e308 if r > 0.5 else r, -1.7e308 if g > 0.5 else g, b)


class RangeTest(unittest.TestCase):
    """Integer and 0..1-bounded formats clamp what lies outside their range;
    floating-point formats keep it."""

    CASES = [
        ("autodesk3d", "3dl", read_with_ocio, BITS_12, True),
        ("scratch3d", "3dl", read_with_ocio, BITS_12, True),
        ("clipster3d", "xml", lutio_readers.read_clipster, BITS_16, True),
        ("canon3d", "clut", lutio_readers.read_canon, 0.5e-8, True),
        ("davinci3d", "cube", read_with_ocio, FLOAT, False),
        ("nucodav23d", "3dl", lutio_readers.read_nucoda, FLOAT, False),
    ]

    def test_out_of_range_outputs(self):
        self.assert_written_as(overshooting, self.CASES)

    def test_finite_outputs_too_large_for_any_code_take_the_end_codes(self):
        # Scaled to a code, these would overflow to infinity.
        self.assert_written_as(far_outside, [case for case in self.CASES if case[4]])

    def assert_written_as(self, look, cases):
        n = 17
        expected = expected_points(n, look)
        with tempfile.TemporaryDirectory() as folder:
            for format_id, extension, reader, tolerance, clamps in cases:
                with self.subTest(format_id=format_id):
                    path = os.path.join(folder, "range-%s.%s" % (format_id, extension))
                    self.assertEqual(lutio.api.buffer_to_lut3dfile(
                        lattice_bytes(n, look), n, format_id, n, path), lutio.api.OK)
                    actual = reader(path, n)
                    for key, point in expected.items():
                        want = [min(max(v, 0.0), 1.0) for v in point] if clamps else point
                        for a, e in zip(actual[key], want):
                            self.assertAlmostEqual(a, e, delta=tolerance + 1e-6)


if __name__ == "__main__":
    unittest.main()
