"""The include check catches an include planted in a scratch copy of a file.

Usage: test_check_includes.py <check-includes script> <include-boundaries.json>

Each case copies one real source of a library, appends one include to the
copy, points a copy of the build's manifest at it and runs the check.
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
MANIFEST = None


def library(manifest, target):
    return next(entry for entry in manifest["libraries"] if entry["target"] == target)


class PlantedIncludeTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.fresh_manifest()

    def tearDown(self):
        self.folder.cleanup()

    def fresh_manifest(self):
        with open(MANIFEST, encoding="utf-8") as manifest:
            self.manifest = json.load(manifest)

    def header(self, include):
        return os.path.join(self.manifest["include_root"], include)

    def plant(self, target, line, original=None):
        """Copies a file of target (its first source unless named) with line
        appended, and returns the copy's path and the planted line's number."""
        entry = library(self.manifest, target)
        original = original or entry["sources"][0]
        copy = os.path.join(self.folder.name, os.path.basename(original))
        with open(original, encoding="utf-8") as source:
            text = source.read()
        if not text.endswith("\n"):
            text += "\n"
        with open(copy, "w", encoding="utf-8") as planted:
            planted.write(text + (line + "\n" if line else ""))
        for kind in ("sources", "headers", "public"):
            entry[kind] = [copy if path == original else path for path in entry[kind]]
        return copy, text.count("\n") + 1

    def check(self):
        path = os.path.join(self.folder.name, "manifest.json")
        with open(path, "w", encoding="utf-8") as manifest:
            json.dump(self.manifest, manifest)
        return subprocess.run([sys.executable, "-B", SCRIPT, path], capture_output=True, text=True)

    def test_an_unchanged_copy_passes(self):
        self.plant("lumora_fileio", None)
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_planted_include_fails_with_its_place(self):
        relative_private = os.path.relpath(self.header("colorcore/atoms/cicAtomBytes.h"), self.folder.name)
        cases = [
            # A library that links no colour core at all.
            ("lumora_sefra", '#include "colorcore/cicIds.h"', "without linking it", None),
            # A private header of a library linked directly.
            ("lumora_fileio", '#include "colorcore/atoms/cicAtomBytes.h"', "a private header of lumora_colorcore",
             None),
            # The same header reached beside the including file.
            ("lumora_fileio", f'#include "{relative_private}"', "a private header of lumora_colorcore", None),
            # A library reached only through another's links (gpunodes -> sefra -> luts).
            ("lumora_gpunodes", "#include <luts/CLUT.h>", "without linking it", None),
            # A public header that would need a private one of its own library.
            ("lumora_colorcore", '#include "colorcore/atoms/cicAtomBytes.h"',
             "the public header includes", "colorcore/cicIds.h"),
        ]
        for target, line, complaint, header in cases:
            with self.subTest(line=line):
                self.fresh_manifest()
                copy, number = self.plant(target, line, header and self.header(header))
                result = self.check()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"{copy}:{number}: ", result.stdout)
                self.assertIn(complaint, result.stdout)
                self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)

    def test_a_link_whose_headers_are_never_included_fails(self):
        library(self.manifest, "lumora_tobel")["links"].append("lumora_luts")
        result = self.check()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "lumora_tobel links lumora_luts but includes none of its headers\n")

    def test_an_unreadable_manifest_is_an_error_not_a_pass(self):
        path = os.path.join(self.folder.name, "manifest.json")
        with open(path, "w", encoding="utf-8") as manifest:
            manifest.write('{"include_root": "/", "libraries": [')
        result = subprocess.run([sys.executable, "-B", SCRIPT, path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("cannot read the manifest", result.stderr)


if __name__ == "__main__":
    SCRIPT, MANIFEST = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
