/*
 * Holds a DPX image together with its header values, all starting at zero or empty, so a field
 * nobody fills reads as zero or an empty string.
 */
#pragma once

#include <cstdint>
#include <string>

#include "fileio/DpxImageElement.h"
#include "fileio/KLImage.h"

namespace Kova::Trelo {

// The DPX reader's internal image with the header fields it read.
class DpxImg : public KLImage {
 public:
  DpxImg();
  ~DpxImg() override;

  uint16_t m_elementCount = 0;
  uint16_t m_packingStored = 0;
  uint16_t m_packing = 0;
  uint8_t m_descriptor = 0;
  uint8_t m_transfer = 0;
  uint8_t m_colorimetric = 0;
  uint16_t m_encoding = 0;
  uint32_t m_eolPaddingStored = 0;
  uint32_t m_eolPadding = 0;
  uint32_t m_fileSize = 0;
  uint32_t m_timeCode = 0;
  uint32_t m_userBits = 0;
  float m_frameRate = 0.0f;
  uint32_t m_dataSign = 0;
  uint32_t m_refLowData = 0;
  float m_refLowQuantity = 0.0f;
  uint32_t m_refHighData = 0;
  float m_refHighQuantity = 0.0f;
  uint8_t m_orientation = 0;
  std::string m_headerFileName;
  std::string m_creationTime;
  std::string m_creator;
  std::string m_project;
  std::string m_filmMfgId;
  std::string m_filmType;
  std::string m_perfOffset;
  std::string m_prefix;
  std::string m_count;
  // The DPX header has room for eight image elements; m_elementCount is stored separately from
  // this fixed array.
  DpxImageElement m_elements[8] = {};
  // One byte longer than the eight-character version field, leaving room for a terminating null.
  char m_version[9] = {};
};

}  // namespace Kova::Trelo
