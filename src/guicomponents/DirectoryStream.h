#pragma once

// A small directory stream for the browser's scanner: open a folder, read the
// names of its entries one by one (including "." and ".."), rewind, close.
// Failures give a null result and set errno: EINVAL for a null or empty
// folder, ENOMEM when the stream cannot be allocated, EBADF for a null or
// exhausted-after-failed-rewind stream. A folder that cannot be opened gives
// null with the errno of the system call.

namespace GuiComponents {

struct DirectoryStream;

struct DirectoryEntry {
  // Valid until the next read or the close.
  const char* name;
};

DirectoryStream* openDirectory(const char* folder);
// The next entry, or null at the end (and on every read after it).
const DirectoryEntry* readDirectory(DirectoryStream* stream);
void rewindDirectory(DirectoryStream* stream);
// Non-zero when the stream was closed; 0 with errno EBADF otherwise.
int closeDirectory(DirectoryStream* stream);

}  // namespace GuiComponents
