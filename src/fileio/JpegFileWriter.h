#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/ErrorValue.h"

// Writes one 8-bit RGB baseline JPEG through libjpeg. The file is written
// under a temporary name beside the target and renamed to it by close() only
// when a whole image went in, so a failed write never replaces what was there.
class JpegFileWriter {
 public:
  // Fills one row of width x 3 bytes (red, green, blue).
  using RowFiller = void (*)(const void* source, int row, uint8_t* out);

  JpegFileWriter() = default;
  ~JpegFileWriter();
  JpegFileWriter(const JpegFileWriter&) = delete;
  JpegFileWriter& operator=(const JpegFileWriter&) = delete;

  // Files are always binary here; mode only says whether to write.
  ErrorValue open(const std::string& path, const std::string& mode);
  // Renames a complete image to its target; discards anything else.
  ErrorValue close();
  ErrorValue setQuality(int32_t value);
  void setOptimizeCoding(bool flag) { optimizeCoding = flag; }

  // Planes of 16-bit samples; no tables (each sample's high byte) or three
  // tables of at least 65536 bytes indexed by the sample.
  ErrorValue writeFromPlanes16(const uint16_t* const* red, const uint16_t* const* green, const uint16_t* const* blue,
                               int height, int width, const uint8_t* redTable, const uint8_t* greenTable,
                               const uint8_t* blueTable, int tableSize);
  // Rows of packed 10-bit DPX words (codes in bits 31-22, 21-12, 11-2);
  // without tables each code shifted right by shift, with tables (at least
  // 1024 entries) the code's entry shifted right by shift.
  ErrorValue writeFromDpx10Bit(const uint32_t* const* words, int height, int width, int shift, const uint32_t* redTable,
                               const uint32_t* greenTable, const uint32_t* blueTable, int tableSize);
  // Rows of interleaved 16-bit red, green, blue; each sample's high byte.
  ErrorValue writeFromRgb16(const uint16_t* const* pixels, int height, int width);

 private:
  ErrorValue compress(int height, int width, RowFiller fill, const void* source);

  std::FILE* file = nullptr;
  std::string targetPath;
  std::string temporaryPath;
  bool complete = false;
  int32_t quality = 88;
  bool optimizeCoding = false;
};
