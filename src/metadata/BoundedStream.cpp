/*
 * Gives each window its own position and moves the shared C stream only when a read needs it, so
 * several windows can take turns on one file. Nested windows can only shrink.
 */
#include "metadata/BoundedStream.h"

#include <algorithm>
#include <sys/types.h>

BoundedStream::BoundedStream(std::FILE* file) : m_file(file), m_begin(0), m_end(0), m_position(0) {
  // Each early return leaves an empty window at 0, where a read of one or more bytes fails.
  if (file == nullptr) return;
  const off_t here = ftello(file);
  if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return;
  const off_t size = ftello(file);
  if (size < 0 || fseeko(file, here, SEEK_SET) != 0) return;
  m_begin = 0;
  m_end = size;
  m_position = here;
}

// Within an outer window of 100 to 200, a request for 150 to 900 becomes 150 to 200. An end before
// begin gives an empty window. m_end is clamped against m_begin, so m_begin must stay declared
// first.
BoundedStream::BoundedStream(const BoundedStream& outer, int64_t begin, int64_t end)
    : m_file(outer.m_file),
      m_begin(std::clamp(begin, outer.m_begin, outer.m_end)),
      m_end(std::clamp(end, m_begin, outer.m_end)),
      m_position(m_begin) {}

bool BoundedStream::seek(int64_t position) {
  if (position < m_begin || position > m_end) return false;
  m_position = position;
  return true;
}

bool BoundedStream::read(void* to, size_t size) {
  // Comparing size with the bytes left, not adding it to the position, avoids overflow.
  if (m_file == nullptr || m_position > m_end || static_cast<uint64_t>(m_end - m_position) < size) return false;
  // Seeking drops the stream's buffer, so only a stream elsewhere is moved.
  if (ftello(m_file) != m_position && fseeko(m_file, m_position, SEEK_SET) != 0) return false;
  if (std::fread(to, 1, size, m_file) != size) return false;
  // A failed read leaves m_position unchanged, so the next one seeks back to it.
  m_position += static_cast<int64_t>(size);
  return true;
}
