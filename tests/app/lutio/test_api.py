"""The entry point's argument checks, its error codes and how it writes."""

import errno
import math
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

from lutio_testing import EXPORT_TABLE, PACKAGE_DIR, lattice_bytes, lutio

import lutio.formats

api = lutio.api


class ArgumentTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "look.cube")
        self.good = lattice_bytes(17)

    def tearDown(self):
        self.folder.cleanup()

    def test_each_bad_argument_has_its_own_code_and_leaves_no_file(self):
        nan = bytearray(self.good)
        struct.pack_into("<d", nan, 8 * 100, math.nan)
        inf = bytearray(self.good)
        struct.pack_into("<d", inf, 8 * (3 * 17 ** 3 - 1), -math.inf)
        released = memoryview(self.good)
        released.release()
        missing = os.path.join(self.folder.name, "no such folder", "look.cube")
        cases = [
            ("unknown id", (self.good, 17, "adobe3D", 17, self.path), api.ERROR_FORMAT),
            ("id not text", (self.good, 17, b"adobe3d", 17, self.path), api.ERROR_FORMAT),
            ("size not offered", (lattice_bytes(16), 16, "davinci3d", 16, self.path), api.ERROR_SIZE),
            ("size too small", (lattice_bytes(2), 2, "adobe3d", 2, self.path), api.ERROR_SIZE),
            ("size not an int", (self.good, 17.0, "adobe3d", 17, self.path), api.ERROR_SIZE),
            ("size a bool", (self.good, True, "adobe3d", 17, self.path), api.ERROR_SIZE),
            ("lut size differs", (self.good, 17, "adobe3d", 33, self.path), api.ERROR_LUT_SIZE),
            ("lut size not an int", (self.good, 17, "adobe3d", "17", self.path), api.ERROR_LUT_SIZE),
            ("short buffer", (self.good[:-8], 17, "adobe3d", 17, self.path), api.ERROR_BUFFER),
            ("long buffer", (self.good + bytes(24), 17, "adobe3d", 17, self.path), api.ERROR_BUFFER),
            ("not a buffer", (list(self.good), 17, "adobe3d", 17, self.path), api.ERROR_BUFFER),
            ("released view", (released, 17, "adobe3d", 17, self.path), api.ERROR_BUFFER),
            ("NaN", (bytes(nan), 17, "adobe3d", 17, self.path), api.ERROR_NOT_FINITE),
            ("infinity", (bytes(inf), 17, "adobe3d", 17, self.path), api.ERROR_NOT_FINITE),
            ("empty path", (self.good, 17, "adobe3d", 17, ""), api.ERROR_PATH),
            ("path not text", (self.good, 17, "adobe3d", 17, self.path.encode()), api.ERROR_PATH),
            ("NUL in path", (self.good, 17, "adobe3d", 17, self.path + "\0x"), api.ERROR_PATH),
            ("missing folder", (self.good, 17, "adobe3d", 17, missing), api.ERROR_WRITE_SYSTEM - errno.ENOENT),
            ("path is a folder", (self.good, 17, "adobe3d", 17, self.folder.name),
             api.ERROR_WRITE_SYSTEM - errno.EISDIR),
        ]
        codes = {api.ERROR_FORMAT, api.ERROR_SIZE, api.ERROR_LUT_SIZE, api.ERROR_BUFFER,
                 api.ERROR_NOT_FINITE, api.ERROR_PATH, api.ERROR_WRITE}
        self.assertEqual(len(codes), 7)
        self.assertTrue(all(code < 0 and code != -1 and code > api.ERROR_WRITE_SYSTEM for code in codes))
        for name, arguments, code in cases:
            with self.subTest(name):
                self.assertEqual(api.buffer_to_lut3dfile(*arguments), code)
                self.assertEqual(os.listdir(self.folder.name), [])

    @unittest.skipIf(os.geteuid() == 0, "root writes into read-only folders")
    def test_unwritable_folder_gives_the_write_code(self):
        os.chmod(self.folder.name, 0o500)
        try:
            self.assertEqual(api.buffer_to_lut3dfile(self.good, 17, "adobe3d", 17, self.path),
                             api.ERROR_WRITE_SYSTEM - errno.EACCES)
        finally:
            os.chmod(self.folder.name, 0o700)
        self.assertEqual(os.listdir(self.folder.name), [])

    def test_a_failed_export_keeps_the_file_already_there(self):
        with open(self.path, "w") as existing:
            existing.write("the user's file\n")
        result = api.buffer_to_lut3dfile(self.good[:100], 17, "adobe3d", 17, self.path)
        self.assertEqual(result, api.ERROR_BUFFER)
        with open(self.path) as existing:
            self.assertEqual(existing.read(), "the user's file\n")

    def test_a_failure_while_writing_leaves_neither_temporary_nor_partial_file(self):
        with open(self.path, "w") as existing:
            existing.write("the user's file\n")
        full = OSError(28, "No space left on device")
        with mock.patch("lutio.output.os.fsync", side_effect=full):
            result = api.buffer_to_lut3dfile(self.good, 17, "adobe3d", 17, self.path)
        self.assertEqual(result, api.ERROR_WRITE_SYSTEM - errno.ENOSPC)
        self.assertEqual(os.listdir(self.folder.name), ["look.cube"])
        with open(self.path) as existing:
            self.assertEqual(existing.read(), "the user's file\n")

    def test_a_failure_while_the_table_is_formatted_leaves_the_file_already_there(self):
        # The pieces are produced while the temporary file is written.
        def failing_writer(lattice, path):
            yield b"the first piece\n"
            raise OSError(28, "No space left on device")

        with open(self.path, "w") as existing:
            existing.write("the user's file\n")
        failing = lutio.formats.FORMATS["adobe3d"]._replace(write=failing_writer)
        with mock.patch.dict(lutio.formats.FORMATS, {"adobe3d": failing}):
            result = api.buffer_to_lut3dfile(self.good, 17, "adobe3d", 17, self.path)
        self.assertEqual(result, api.ERROR_WRITE_SYSTEM - errno.ENOSPC)
        self.assertEqual(os.listdir(self.folder.name), ["look.cube"])
        with open(self.path) as existing:
            self.assertEqual(existing.read(), "the user's file\n")

    def test_writes_exactly_the_given_path_and_nothing_beside_it(self):
        for name in ("look.cube", "look", "look.CUBE", "look.cube.3dl", "grün Ä.cube",
                     'two\nlines "quoted".cube'):
            with self.subTest(name):
                path = os.path.join(self.folder.name, name)
                self.assertEqual(api.buffer_to_lut3dfile(self.good, 17, "adobe3d", 17, path), api.OK)
                self.assertEqual(os.listdir(self.folder.name), [name])
                with open(path, encoding="utf-8") as written:
                    self.assertEqual(written.readline().count('"'), 2)
                    self.assertEqual(written.readline(), "LUT_3D_SIZE 17\n")
                os.unlink(path)

    def test_permissions_new_and_replaced_files(self):
        mask = os.umask(0)
        os.umask(mask)
        self.assertEqual(api.buffer_to_lut3dfile(self.good, 17, "adobe3d", 17, self.path), api.OK)
        self.assertEqual(os.stat(self.path).st_mode & 0o777, 0o666 & ~mask)
        os.chmod(self.path, 0o640)
        self.assertEqual(api.buffer_to_lut3dfile(self.good, 17, "davinci3d", 17, self.path), api.OK)
        self.assertEqual(os.stat(self.path).st_mode & 0o777, 0o640)
        with open(self.path) as written:
            self.assertTrue(written.read().startswith("# Written by Lumora"))

    def test_a_link_at_the_path_is_followed(self):
        target = os.path.join(self.folder.name, "elsewhere.cube")
        with open(target, "w") as existing:
            existing.write("old\n")
        link = os.path.join(self.folder.name, "link.cube")
        os.symlink("elsewhere.cube", link)
        self.assertEqual(api.buffer_to_lut3dfile(self.good, 17, "adobe3d", 17, link), api.OK)
        self.assertTrue(os.path.islink(link))
        with open(target) as written:
            self.assertTrue(written.read().startswith("TITLE"))
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["elsewhere.cube", "link.cube"])

    def test_temporaries_of_killed_exports_are_removed_by_the_next_one(self):
        # An export killed while it writes leaves its temporary behind.
        killed = subprocess.Popen([sys.executable, "-B", "-c", self.KILLED_EXPORT,
                                   PACKAGE_DIR, self.path])
        self.assertEqual(killed.wait(), -signal.SIGKILL)
        left = os.listdir(self.folder.name)
        self.assertEqual(len(left), 1)
        self.assertRegex(left[0], r"^\.lutio-%d-[a-z0-9_]{8}\.tmp$" % killed.pid)
        stale = time.time() - 11 * 60
        kept = [".lutio-%d-abcdefgh.tmp" % os.getpid(), ".lutio-%d-abc.tmp" % killed.pid,
                ".lutio-abcdefgh.tmp", "look.cube.tmp"]
        for name in kept + left:
            path = os.path.join(self.folder.name, name)
            if name not in left:
                with open(path, "w") as other:
                    other.write("keep")
            os.utime(path, (stale, stale))
        fresh = ".lutio-%d-freshtmp.tmp" % killed.pid
        with open(os.path.join(self.folder.name, fresh), "w") as other:
            other.write("in progress elsewhere")
        self.assertEqual(api.buffer_to_lut3dfile(self.good, 17, "adobe3d", 17, self.path), api.OK)
        self.assertEqual(sorted(os.listdir(self.folder.name)), sorted(kept + [fresh, "look.cube"]))

    KILLED_EXPORT = """
import os, signal, sys
sys.path.insert(0, sys.argv[1])
import lutio.output
def pieces():
    yield b"x" * 4096
    os.kill(os.getpid(), signal.SIGKILL)
lutio.output.write_atomically(sys.argv[2], pieces())
"""

    def test_keeps_no_reference_to_the_buffer(self):
        buffer = bytearray(self.good)
        view = memoryview(buffer).toreadonly()
        self.assertEqual(api.buffer_to_lut3dfile(view, 17, "adobe3d", 17, self.path), api.OK)
        view.release()          # raises BufferError while anything holds an export of it
        buffer.extend(b"\0")    # raises BufferError while any view of it lives

    def test_the_package_table_is_the_export_table(self):
        table = [(f.id, f.extension, f.sizes) for f in lutio.formats.FORMATS.values()]
        self.assertEqual(sorted(table), sorted(EXPORT_TABLE))

    def test_accepts_every_offered_format_and_size(self):
        for format_id, extension, sizes in EXPORT_TABLE:
            for size in sizes:
                with self.subTest(format_id=format_id, size=size):
                    path = os.path.join(self.folder.name, "lut." + extension)
                    self.assertEqual(api.buffer_to_lut3dfile(
                        lattice_bytes(size), size, format_id, size, path), api.OK)
                    self.assertGreater(os.path.getsize(path), 0)

    def test_refuses_sizes_other_formats_offer(self):
        offered = {format_id: sizes for format_id, _, sizes in EXPORT_TABLE}
        all_sizes = sorted(set(s for sizes in offered.values() for s in sizes))
        for format_id, sizes in offered.items():
            for size in all_sizes:
                if size not in sizes:
                    with self.subTest(format_id=format_id, size=size):
                        self.assertEqual(api.buffer_to_lut3dfile(
                            lattice_bytes(size), size, format_id, size, self.path), api.ERROR_SIZE)


class StandaloneTest(unittest.TestCase):
    # What the program's embedded interpreter offers: an isolated
    # interpreter without site-packages.
    SCRIPT = """
import sys, sysconfig
sys.path.insert(0, sys.argv[1])
import lutio.api
stdlib = sysconfig.get_paths()["stdlib"]
outside = sorted(name for name, module in sys.modules.items()
                 if getattr(module, "__file__", None)
                 and not module.__file__.startswith((stdlib, sys.argv[1])))
print(" ".join(outside))
print(lutio.api.buffer_to_lut3dfile(bytes(24 * 17 ** 3), 17, "nuke3d", 17, sys.argv[2]))
"""

    def test_runs_on_the_standard_library_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "black.vf")
            result = subprocess.run([sys.executable, "-I", "-S", "-B", "-c", self.SCRIPT,
                                     PACKAGE_DIR, path],
                                    capture_output=True, text=True, check=True)
            self.assertEqual(result.stdout.split("\n"), ["", "0", ""], result.stderr)
            self.assertTrue(os.path.exists(path))


if __name__ == "__main__":
    unittest.main()
