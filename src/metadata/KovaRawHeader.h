#pragma once

#include <cstdint>
#include <memory>

#include "metadata/KovaFileHeaderV3.h"

// One raw camera file header with the look LUT read beside it and a fixed set
// of extra values, texts and buffers that users of the holder may fill.
// Copies are deep; the owned buffers are freed by release(), by the setters
// that replace them and at the end of the holder's life.
class KovaRawHeader {
 public:
  KovaRawHeader();
  KovaRawHeader(const KovaRawHeader& other);
  KovaRawHeader& operator=(const KovaRawHeader& other);
  ~KovaRawHeader();

  // Frees the LUT, the texts and the extra buffer; the sizes keep their values.
  void release();

  KovaRawMeta::KovaFileHeaderV3& fileHeader() { return m_fileHeader; }
  const KovaRawMeta::KovaFileHeaderV3& fileHeaderConst() const { return m_fileHeader; }

  // Null when no LUT was read.
  const uint8_t* lutData() const { return m_lutData.get(); }
  uint32_t lutSize() const { return m_lutSize; }
  void setLut(const uint8_t* bytes, uint32_t size);

  // Null when absent.
  const char* extraTextA() const { return m_extraTextA.get(); }
  const char* extraTextB() const { return m_extraTextB.get(); }
  const char* extraTextC() const { return m_extraTextC.get(); }
  void setExtraTextA(const char* text);
  void setExtraTextB(const char* text);
  void setExtraTextC(const char* text);

  int32_t& extraValue1() { return m_extraValue1; }
  int32_t extraValue1() const { return m_extraValue1; }
  int32_t& extraValue2() { return m_extraValue2; }
  int32_t extraValue2() const { return m_extraValue2; }
  void setExtraValue1(int32_t value) { m_extraValue1 = value; }
  void setExtraValue2(int32_t value) { m_extraValue2 = value; }

  const uint8_t* extraBytes() const { return m_extraBytes; }
  void setExtraBytes(const uint8_t bytes[16]);
  uint8_t* extraBlock() { return m_extraBlock; }
  const uint8_t* extraBlock() const { return m_extraBlock; }
  void setExtraBlock(const uint8_t bytes[84]);

  const uint8_t* extraBuffer() const { return m_extraBuffer.get(); }
  uint32_t extraBufferSize() const { return m_extraBufferSize; }
  // Without bytes the buffer is absent and its size 0.
  void setExtraBuffer(const uint8_t* bytes, uint32_t size);

  // Header bytes, LUTs, extra text B and A, both extra values, the extra
  // bytes and the extra buffer; extra text C and the extra block do not count.
  bool operator==(const KovaRawHeader& other) const;
  bool operator!=(const KovaRawHeader& other) const { return !(*this == other); }
  // The image content sections (header bytes 84 to 351) are equal.
  bool sameImageContent(const KovaRawHeader& other) const;
  // Whether the header declares a look at all: by its camera sub-product,
  // its CDL mode or, when that is unset, its look name.
  bool hasLook() const;

 private:
  KovaRawMeta::KovaFileHeaderV3 m_fileHeader;
  uint32_t m_lutSize = 0;
  int32_t m_extraValue1 = -1;
  int32_t m_extraValue2 = -1;
  std::unique_ptr<char[]> m_extraTextA;
  uint8_t m_extraBytes[16] = {};
  std::unique_ptr<uint8_t[]> m_lutData;
  std::unique_ptr<char[]> m_extraTextB;
  std::unique_ptr<char[]> m_extraTextC;
  uint8_t m_extraBlock[84] = {};
  uint32_t m_extraBufferSize = 0;
  std::unique_ptr<uint8_t[]> m_extraBuffer;
};
