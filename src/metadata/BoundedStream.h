#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Reads of a C stream kept inside a window of the file: a read or seek that
// would reach past the window's end fails without reading anything, so no
// size or offset taken from the file can make a reader leave it.
class BoundedStream {
 public:
  // The whole file, from the stream's current position.
  explicit BoundedStream(std::FILE* file);
  // The part [begin, end) of the window of outer, positioned at begin.
  BoundedStream(const BoundedStream& outer, int64_t begin, int64_t end);

  bool seek(int64_t position);
  int64_t position() const { return m_position; }
  int64_t begin() const { return m_begin; }
  int64_t end() const { return m_end; }
  int64_t remaining() const { return m_end - m_position; }
  // All size bytes or none.
  bool read(void* to, size_t size);

 private:
  std::FILE* m_file;
  int64_t m_begin;
  int64_t m_end;
  int64_t m_position;
};
