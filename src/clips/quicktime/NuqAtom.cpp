/*
 * Computes atom sizes for both header forms and reads exact byte ranges from a file descriptor.
 */
#include "clips/quicktime/NuqAtom.h"

#include "base/LogFrontEnds.h"

#include <unistd.h>

#include <cerrno>

namespace Nuq {

uint64_t atomTotalSize(const t_atom& atom) { return atom.largeSize != 0 ? atom.largeSize : atom.size; }

uint64_t atomPayloadSize(const t_atom& atom) {
  const uint64_t header = atom.largeSize != 0 ? 16 : 8;
  const uint64_t total = atomTotalSize(atom);
  // A total smaller than its header gives 0 instead of wrapping to a huge unsigned size.
  return total > header ? total - header : 0;
}

int readAt(int fd, uint64_t offset, void* destination, size_t n) {
  // off_t is signed, so a larger offset would turn negative in the cast.
  if (offset > static_cast<uint64_t>(INT64_MAX)) {
    logError("Unable to seek file to offset %llu", static_cast<unsigned long long>(offset));
    return -1;
  }
  auto* out = static_cast<unsigned char*>(destination);
  size_t done = 0;
  while (done < n) {
    // pread may return fewer bytes than asked, hence the loop; it leaves the descriptor's file
    // position alone.
    const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // End of file counts as an error too, because the caller was promised all n bytes.
    if (got <= 0) {
      logError("Unable to read file: %zu bytes at offset %llu", n - done,
               static_cast<unsigned long long>(offset + done));
      return -1;
    }
    done += static_cast<size_t>(got);
  }
  return 0;
}

}  // namespace Nuq
