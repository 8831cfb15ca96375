"""Writing a finished file in one step.

The text is written to a temporary file in the target's own folder and
renamed over the target, so that a failed export never leaves a partial file
under the chosen name and an existing file stays whole until the new one is
complete.

The temporary is named ".lutio-<process id>-<8 characters>.tmp".  One that
a process left when it died (killed before it could remove it) is removed by
the next export into its folder, once it has lain unchanged for a while.
"""

import os
import re
import stat
import tempfile
import time

_TEMPORARY = re.compile(r"\.lutio-([0-9]{1,9})-[a-z0-9_]{8}\.tmp")
# A temporary this much unchanged is no export in progress, also when its
# process id names a process of another machine sharing the folder.
_STALE_SECONDS = 10 * 60


def write_atomically(path, pieces):
    """Write the bytes pieces in order to exactly this path.  The pieces may
    be produced while the file is written: the file is complete under the
    path once all of them are, and not at all if producing one fails.

    A symbolic link at the path is followed, and an existing file keeps its
    permission bits; a new file gets the usual ones (0666 less the umask).
    """
    target = os.path.realpath(path)
    mode = _existing_mode(target)
    folder = os.path.dirname(target)
    handle, temporary = tempfile.mkstemp(prefix=".lutio-%d-" % os.getpid(),
                                         suffix=".tmp", dir=folder)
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
    _remove_stale_temporaries(folder)


def _remove_stale_temporaries(folder):
    try:
        names = os.listdir(folder)
    except OSError:
        return
    now = time.time()
    for name in names:
        match = _TEMPORARY.fullmatch(name)
        if match and not _alive(int(match.group(1))):
            path = os.path.join(folder, name)
            try:
                status = os.lstat(path)
                if stat.S_ISREG(status.st_mode) and now - status.st_mtime >= _STALE_SECONDS:
                    os.unlink(path)
            except OSError:
                pass


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except OSError:
        pass
    return True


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
