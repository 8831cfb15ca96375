"""Writes the export dialog's format table, the rows of a C++ initializer
list, from the lutio package's description of the formats.  The package is
imported whole, so that a description naming a writer the package lacks
stops the build.

usage: make_export_formats.py PYTHON_DIR OUTPUT"""

import os
import sys


def literal(text):
    """A C++ string literal of text's UTF-8 bytes; anything but plain
    printable ASCII is written as an octal escape."""
    out = []
    for byte in text.encode("utf-8"):
        char = chr(byte)
        out.append(char if 32 <= byte < 127 and char not in '"\\' else "\\%03o" % byte)
    return '"%s"' % "".join(out)


def row_text(row):
    sizes = ", ".join(str(size) for size in row.sizes)
    return "{%s, %s, %s, {%s}, %d, %s, %s},\n" % (literal(row.name), literal(row.id), literal(row.extension), sizes,
                                                   row.selected, "true" if row.default else "false",
                                                   literal(row.writer))


def main(python_dir, output):
    sys.dont_write_bytecode = True
    sys.path.insert(0, python_dir)
    import lutio.formats  # noqa: F401  (the writers must exist)
    from lutio import table
    text = "// Made at build time from lutio/formats.txt; edit that file instead.\n"
    text += "".join(row_text(row) for row in table.read())
    partial = output + ".part"
    with open(partial, "w", encoding="ascii", newline="\n") as out:
        out.write(text)
    os.replace(partial, output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        main(sys.argv[1], sys.argv[2])
    except ValueError as error:
        sys.exit(str(error))
