"""Makes a small folder tree of clips under the folder named by the first
argument, with non-ASCII names and names holding blanks, then prints every
folder's entries as os.listdir sees them: one line per entry, the folder's
path relative to the top, the entry's name (both hex-encoded file-system
bytes; the top is "-") and "d" for a folder or "f" for a file."""
import os
import sys

TREE = {
    "A001 clip.mov": None,
    "Folder with  two blanks": {"take %02d.mov" % n: None for n in range(3)},
    "trailing blank ": {" leading blank.txt": None, "\u65e5\u672c\u8a9e.mov": None},
    "zz last.txt": None,
    "\u00dcn\u00efcode \u00d6rdner": {"Szene \u00f6 %02d.mov" % n: None for n in range(40)},
}


def make(folder, entries):
    for name, children in entries.items():
        path = os.path.join(folder, name)
        if children is None:
            open(path, "wb").close()
        else:
            os.mkdir(path)
            make(path, children)


def hexed(relative):
    return os.fsencode(relative).hex() if relative else "-"


def list_all(top, relative=""):
    folder = os.path.join(top, relative) if relative else top
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        kind = "d" if os.path.isdir(path) else "f"
        print(hexed(relative), os.fsencode(name).hex(), kind)
        if kind == "d":
            list_all(top, os.path.join(relative, name) if relative else name)


make(sys.argv[1], TREE)
list_all(sys.argv[1])
