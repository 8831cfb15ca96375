"""The description of the export formats: what it refuses, and where it
says the fault lies."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from lutio_testing import PACKAGE_DIR

import lutio.table

GOOD = "Adobe Cube | adobe3d | cube | 16 17 33 | 33 | cube.write_adobe"
DEFAULT = "Resolve | davinci3d | cube | 17 33 65 | 33 | cube.write_resolve | default"


class DescriptionTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "formats.txt")

    def tearDown(self):
        self.folder.cleanup()

    def read(self, *lines):
        with open(self.path, "w", encoding="utf-8") as description:
            description.write("\n".join(lines) + "\n")
        return lutio.table.read(self.path)

    def test_reads_rows_in_order_past_comments_and_blank_lines(self):
        rows = self.read("# a comment", "", GOOD, "   # indented", DEFAULT)
        self.assertEqual([(r.name, r.id, r.extension, r.sizes, r.selected, r.writer, r.default) for r in rows], [
            ("Adobe Cube", "adobe3d", "cube", (16, 17, 33), 33, "cube.write_adobe", False),
            ("Resolve", "davinci3d", "cube", (17, 33, 65), 33, "cube.write_resolve", True)])

    def test_refuses_a_bad_row_naming_its_line(self):
        cases = [
            ("Adobe Cube | adobe3d | cube | 16 17 33 | 33", "6 fields"),
            (GOOD + " | default | more", "6 fields"),
            (GOOD + " | Default", "may only say 'default'"),
            (" | adobe3d | cube | 16 17 33 | 33 | cube.write_adobe", "no name"),
            ("Adobe Cube | adobe 3d | cube | 16 17 33 | 33 | cube.write_adobe", "format id"),
            ("Adobe Cube | adobe3d | .cube | 16 17 33 | 33 | cube.write_adobe", "extension"),
            ("Adobe Cube | adobe3d | cube/x | 16 17 33 | 33 | cube.write_adobe", "extension"),
            ("Adobe Cube | adobe3d | cube |  | 33 | cube.write_adobe", "whole numbers"),
            ("Adobe Cube | adobe3d | cube | 16, 17 | 17 | cube.write_adobe", "whole numbers"),
            ("Adobe Cube | adobe3d | cube | 16 -17 | 16 | cube.write_adobe", "whole numbers"),
            ("Adobe Cube | adobe3d | cube | 1 17 | 17 | cube.write_adobe", "2 or more"),
            ("Adobe Cube | adobe3d | cube | 17 33 17 | 17 | cube.write_adobe", "offered once"),
            ("Adobe Cube | adobe3d | cube | 16 17 33 | 65 | cube.write_adobe", "'65' is not offered"),
            ("Adobe Cube | adobe3d | cube | 16 17 33 | x | cube.write_adobe", "'x' is not offered"),
            ("Adobe Cube | adobe3d | cube | 16 17 33 | 33 | write_adobe", "module.function"),
            ("Adobe Cube | adobe3d | cube | 16 17 33 | 33 | cube.write_adobe()", "module.function"),
        ]
        for line, problem in cases:
            with self.subTest(line=line):
                with self.assertRaises(lutio.table.DescriptionError) as raised:
                    self.read(DEFAULT, "# the faulty line:", line)
                message = str(raised.exception)
                self.assertIn(self.path + ":3:", message)
                self.assertIn(problem, message)
                self.assertIn(repr(line), message)

    def test_refuses_two_formats_under_one_id_or_name(self):
        cases = [
            ("Adobe | davinci3d | cube | 17 | 17 | cube.write_adobe", "the id 'davinci3d' is on line 1 too"),
            ("Resolve | adobe3d | cube | 17 | 17 | cube.write_adobe", "the name 'Resolve' is on line 1 too"),
        ]
        for line, problem in cases:
            with self.subTest(line=line):
                with self.assertRaises(lutio.table.DescriptionError) as raised:
                    self.read(DEFAULT, line)
                self.assertIn(self.path + ":2:", str(raised.exception))
                self.assertIn(problem, str(raised.exception))

    def test_needs_exactly_one_default(self):
        for lines, count in (([GOOD], 0), ([], 0), ([DEFAULT, GOOD.replace("adobe3d", "x") + " | default"], 2)):
            with self.subTest(lines=lines):
                with self.assertRaises(lutio.table.DescriptionError) as raised:
                    self.read(*lines)
                self.assertIn("one format must be marked 'default', not %d" % count, str(raised.exception))

    def test_the_package_refuses_a_writer_it_lacks(self):
        # The build imports the package before it makes the dialog's table
        # from the description: a missing writer must stop it there.
        for writer in ("cube.write_nothing", "nothing.write_adobe"):
            with self.subTest(writer=writer), tempfile.TemporaryDirectory() as folder:
                shutil.copytree(os.path.join(PACKAGE_DIR, "lutio"), os.path.join(folder, "lutio"))
                with open(os.path.join(folder, "lutio", "formats.txt"), "a", encoding="utf-8") as description:
                    description.write("Extra | extra3d | cube | 17 | 17 | %s\n" % writer)
                run = subprocess.run([sys.executable, "-B", "-c", "import sys; sys.path.insert(0, sys.argv[1]); "
                                      "import lutio.formats", folder], capture_output=True, text=True)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("DescriptionError", run.stderr)
                self.assertIn("the writer %s of 'extra3d' is not in lutio" % writer, run.stderr)


if __name__ == "__main__":
    unittest.main()
