"""Writing a finished file in one step.

The text is written to a temporary file in the target's own folder and
renamed over the target, so that a failed export never leaves a partial file
under the chosen name and an existing file stays whole until the new one is
complete.
"""

import os
import stat
import tempfile


def write_atomically(path, text):
    """Write the text (str) as UTF-8, or the bytes, to exactly this path.

    A symbolic link at the path is followed, and an existing file keeps its
    permission bits; a new file gets the usual ones (0666 less the umask).
    """
    target = os.path.realpath(path)
    mode = _existing_mode(target)
    handle, temporary = tempfile.mkstemp(prefix=".lutio-", suffix=".tmp",
                                         dir=os.path.dirname(target))
    try:
        with os.fdopen(handle, "wb") as stream:
            for piece in _pieces(text):
                stream.write(piece)
            stream.flush()
            os.fsync(stream.fileno())
        os.chmod(temporary, 0o666 & ~_umask() if mode is None else mode)
        os.replace(temporary, target)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


# Small enough that the pieces reuse one another's memory.
_PIECE = 1 << 16


def _pieces(text):
    """The text as UTF-8 a piece at a time, or the bytes whole: a large file
    is not copied once more into fresh memory as a whole."""
    if not isinstance(text, str):
        yield text
        return
    for start in range(0, len(text), _PIECE):
        yield text[start:start + _PIECE].encode("utf-8")


def _existing_mode(path):
    try:
        return stat.S_IMODE(os.stat(path).st_mode)
    except FileNotFoundError:
        return None


def _umask():
    # Read, not set and reset: the program's other threads may create files.
    try:
        with open("/proc/self/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("Umask:"):
                    return int(line.split()[1], 8)
    except (OSError, ValueError, IndexError):
        pass
    return 0o022
