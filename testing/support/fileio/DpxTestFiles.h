#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tobel/img.h"

class ErrorValue;
class MetaDatumMap;

namespace DpxTestFiles {

// The header fields a test DPX file gets; every number is written in the
// file's byte order.
struct DpxLayout {
  bool bigEndian = true;
  uint32_t width = 2;
  uint32_t height = 2;
  uint8_t descriptor = 50;
  uint8_t bitSize = 10;
  uint16_t packing = 1;
  uint16_t encoding = 0;
  uint16_t orientation = 0;
  uint16_t elementCount = 1;
  uint32_t dataOffset = 8192;
  // 0: the real file size.
  uint32_t fileSizeField = 0;
  uint32_t eolPadding = 0;
  uint32_t timeCode = 0;
  uint32_t userBits = 0;
  float frameRate = 0;
  std::string fileName = "name.dpx";
  std::string creator;
  std::string project;
  // Written right after the headers, with its size at offset 32.
  std::string userData;
  // The element's bytes, placed at dataOffset.
  std::string pixels;
  // A second element: a 1-bit matte placed after the pixels.
  std::string overlayBits;
};

std::string buildDpx(const DpxLayout& layout);
// 32-bit words and 16-bit samples in a file's byte order.
std::string words32(const std::vector<uint32_t>& words, bool bigEndian);
std::string words16(const std::vector<uint16_t>& samples, bool bigEndian);
// Packing 1: three 10-bit samples in bits 31-22, 21-12, 11-2 and a mask.
uint32_t packed10(uint32_t a, uint32_t b, uint32_t c, uint32_t mask = 0);

// The player's sequence: open, readFile, getImageInfo, readImageToImage into
// a three-plane image. Returns the error of the first failing step.
ErrorValue readLikePlayer(const std::string& path, Tobel::img<unsigned short>& image, MetaDatumMap& meta,
                          const char* options = nullptr, int planes = 3);
// Plane c of an image, line after line.
std::vector<uint16_t> plane(const Tobel::img<unsigned short>& image, int c);

}  // namespace DpxTestFiles
