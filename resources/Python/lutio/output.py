"""Writing a finished file in one step.

The text is written to a temporary file in the target's own folder and
renamed over the target, so that a failed export never leaves a partial file
under the chosen name.
"""

import os
import tempfile


def write_atomically(path, text):
    """Write the text (str) as UTF-8, or the bytes, to exactly this path."""
    data = text.encode("utf-8") if isinstance(text, str) else text
    folder = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(prefix=".lutio-", suffix=".tmp", dir=folder)
    try:
        with os.fdopen(handle, "wb") as stream:
            stream.write(data)
            stream.flush()
            os.fsync(stream.fileno())
        os.chmod(temporary, 0o666 & ~_umask())
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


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
