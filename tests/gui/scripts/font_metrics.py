"""Prints a TrueType face's advances and 'kern' pairs in pixels at a point
size and 96 dpi, keyed by character code:
  A <code> <advance>
  K <left code> <right code> <offset>"""
import sys
import warnings

from fontTools.ttLib import TTFont

warnings.simplefilter("ignore")
font = TTFont(sys.argv[1])
scale = float(sys.argv[2]) * 96.0 / 72.0 / font["head"].unitsPerEm
cmap = font.getBestCmap()
codes_of = {}
for code, name in cmap.items():
    codes_of.setdefault(name, []).append(code)
metrics = font["hmtx"].metrics
for code, name in sorted(cmap.items()):
    print("A", code, metrics[name][0] * scale)
if "kern" in font:
    for table in font["kern"].kernTables:
        for (left, right), value in table.kernTable.items():
            for lcode in codes_of.get(left, []):
                for rcode in codes_of.get(right, []):
                    print("K", lcode, rcode, value * scale)
