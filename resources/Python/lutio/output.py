"""Writing a finished file in one step.

The text is written to a temporary file in the target's own folder and
renamed over the target, so that a failed export never leaves a partial file
under the chosen name and an existing file stays whole until the new one is
complete.
"""

import os
import stat
import tempfile


def write_atomically(path, pieces):
    """Write the bytes pieces in order to exactly this path.  The pieces may
    be produced while the file is written: the file is complete under the
    path once all of them are, and not at all if producing one fails.

    A symbolic link at the path is followed, and an existing file keeps its
    permission bits; a new file gets the usual ones (0666 less the umask).
    """
    target = os.path.realpath(path)
    mode = _existing_mode(target)
    handle, temporary = tempfile.mkstemp(prefix=".lutio-", suffix=".tmp",
                                         dir=os.path.dirname(target))
    try:
        with os.fdopen(handle, "wb") as stream:
            for piece in pieces:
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
