#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "base/ErrorValue.h"
#include "metadata/BoundedStream.h"

// The user-data area of a DPX file: its 32-byte identification at byte 2048
// and the window the area spans, as the DPX header's user-data size gives it
// (cut at the end of the file). In the chunk layout every chunk has a 40-byte
// head whose first word, big-endian in files of either byte order, is the
// chunk's size including the head; a size of 0 ends the chunks.
class DpxUserData {
 public:
  static constexpr int64_t kStart = 2048;
  static constexpr int kIdentificationSize = 32;
  static constexpr int kChunkHeadSize = 40;

  // Called with a chunk's identifier and a window over its payload.
  using ChunkVisitor = std::function<ErrorValue(const std::string& identifier, BoundedStream& payload)>;

  explicit DpxUserData(std::FILE* file);

  // Reads the identification; when it names one of the maker's layouts, also
  // the DPX magic and the area's size. An error when either cannot be read or
  // does not fit.
  ErrorValue open();
  const std::string& identification() const { return m_identification; }
  bool isSingleBlock() const;
  bool isChunkLayout() const;
  // The user-data area; valid after open() found a layout.
  const BoundedStream& area() const { return m_area; }
  // Visits the chunks from the end of the identification on. The walk stops
  // at a chunk that does not fit the area; the result is the first error met.
  ErrorValue walkChunks(const ChunkVisitor& visit);

 private:
  ErrorValue readArea();

  BoundedStream m_file;
  BoundedStream m_area;
  std::string m_identification;
  // The file ends before the area its header declares.
  bool m_cut = false;
};

// A fixed-width text field up to its first NUL, at most width characters.
std::string fieldText(const char* field, size_t width);
