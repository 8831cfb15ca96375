#include "clips/quicktime/NuqAtom.h"

#include "base/vesta/ErrorValue.h"
#include "base/vesta/Logging.h"
#include "clips/qtmeta/BigEndian.h"

#include <unistd.h>

#include <cerrno>
#include <new>

namespace Nuq {

using namespace VestaLogging;

uint64_t atomSize(const unsigned char* atom, const unsigned char* limit, bool* largeHeader) {
  if (limit - atom < 8) throw VestaLib::ErrorValue("Invalid atom size: %d", static_cast<int>(limit - atom));
  const uint32_t size = readBigEndian32(atom);
  if (largeHeader != nullptr) *largeHeader = size == 1;
  if (size >= 8) return size;
  if (size != 1) throw VestaLib::ErrorValue("Invalid atom size: %d", static_cast<int>(size));
  if (limit - atom < 16) throw VestaLib::ErrorValue("Invalid atom size: %d", static_cast<int>(limit - atom));
  const uint64_t large = readBigEndian64(atom + 8);
  if (large < 16) throw VestaLib::ErrorValue("Invalid atom size: %d", static_cast<int>(large));
  return large;
}

int64_t findTopLevelAtom(int fd, uint32_t type, uint64_t* size) {
  try {
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) {
      vestaLogError("Unable to seek file");
      return -1;
    }
    const uint64_t fileSize = static_cast<uint64_t>(end);
    uint64_t position = 0;
    unsigned char header[16];
    while (position < fileSize) {
      // Only the header is needed: an atom near the end of the file is found too.
      const size_t wanted = fileSize - position < sizeof header ? static_cast<size_t>(fileSize - position) : sizeof header;
      if (readAt(fd, position, header, wanted) != 0) return -1;
      const uint64_t total = atomSize(header, header + wanted);
      if (readBigEndian32(header + 4) == type) {
        if (size != nullptr) *size = total;
        return static_cast<int64_t>(position);
      }
      position += total;
    }
    vestaLogError("Couldn't find Atom %s in file", fourCCToString(type).c_str());
  } catch (const VestaLib::ErrorValue& error) {
    vestaLogError("%s", error.getMessage().c_str());
  } catch (const std::bad_alloc&) {
    vestaLogError("Couldn't allocate memory");
  } catch (...) {
    vestaLogError("Unknown exception while searching Atom");
  }
  return -1;
}

const unsigned char* findAtomPath(const unsigned char* start, const unsigned char* limit, const uint32_t* path) {
  const unsigned char* atom = start;
  while (atom < limit) {
    bool large = false;
    const uint64_t total = atomSize(atom, limit, &large);
    if (total > static_cast<uint64_t>(limit - atom)) break;
    if (readBigEndian32(atom + 4) == *path) {
      ++path;
      if (*path == 0) return atom;
      limit = atom + total;
      atom += large ? 16 : 8;
    } else {
      atom += total;
    }
  }
  throw VestaLib::ErrorValue("atom %s not found", fourCCToString(*path).c_str());
}

const unsigned char* findChildAtom(const t_atom& parent, uint32_t type) {
  const unsigned char* child = parent.payload;
  const unsigned char* end = parent.payload + atomPayloadSize(parent);
  while (child < end) {
    const uint64_t total = atomSize(child, end);
    if (total > static_cast<uint64_t>(end - child)) break;
    if (readBigEndian32(child + 4) == type) return child;
    child += total;
  }
  throw VestaLib::ErrorValue("atom %s not found", fourCCToString(type).c_str());
}

t_atom* makeAtomView(const unsigned char* atom, const unsigned char* limit, uint32_t type) {
  if (atom == nullptr || limit - atom < 8 || readBigEndian32(atom + 4) != type) return nullptr;
  uint64_t total = 0;
  bool large = false;
  try {
    total = atomSize(atom, limit, &large);
  } catch (const VestaLib::ErrorValue& error) {
    vestaLogError("%s", error.getMessage().c_str());
    return nullptr;
  }
  if (total > static_cast<uint64_t>(limit - atom)) {
    vestaLogError("invalid Atom size of %d Bytes", static_cast<int>(total));
    return nullptr;
  }
  auto* view = new (std::nothrow) t_atom;
  if (view == nullptr) {
    vestaLogError("could not malloc atom");
    return nullptr;
  }
  view->size = large ? 1 : static_cast<uint32_t>(total);
  view->largeSize = large ? total : 0;
  view->type = type;
  view->payload = const_cast<unsigned char*>(atom) + (large ? 16 : 8);
  view->owned = 0;
  return view;
}

void deleteAtomView(t_atom* view) { delete view; }

uint64_t atomTotalSize(const t_atom& atom) { return atom.largeSize != 0 ? atom.largeSize : atom.size; }

uint64_t atomPayloadSize(const t_atom& atom) {
  const uint64_t header = atom.largeSize != 0 ? 16 : 8;
  const uint64_t total = atomTotalSize(atom);
  return total > header ? total - header : 0;
}

std::string fourCCToString(uint32_t type) {
  unsigned char bytes[4];
  writeBigEndian32(bytes, type);
  return fourCharCodeToString(bytes);
}

int readAt(int fd, uint64_t offset, void* destination, size_t n) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) {
    vestaLogError("Unable to seek file");
    return -1;
  }
  auto* out = static_cast<unsigned char*>(destination);
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      vestaLogError("Unable to read file");
      return -1;
    }
    done += static_cast<size_t>(got);
  }
  return 0;
}

}  // namespace Nuq
