/*
 * Implements the deep copying, comparison and look test of the raw header holder. Copies go
 * through copyBytes() and copyText(), so two holders never share a buffer. An absent buffer or
 * text is a null pointer and is kept apart from an empty one in copying. Sizes are stored beside
 * their buffers and can outlive them after release(), so presence has to be judged by the pointer.
 */
#include "metadata/KovaRawHeader.h"

#include <cstring>

namespace {

using KovaRawMeta::HeaderField::kCameraSubProduct;
using KovaRawMeta::HeaderField::kCdlMode;
using KovaRawMeta::HeaderField::kLookName;
using KovaRawMeta::HeaderField::kLookNameSize;

constexpr int kImageContentOffset = 84;
constexpr int kImageContentSize = 268;

std::unique_ptr<uint8_t[]> copyBytes(const uint8_t* bytes, uint32_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  std::memcpy(copy.get(), bytes, size);
  return copy;
}

// Null stays null, while an empty text becomes a one-byte buffer. The added byte is zeroed by the
// () and serves as the terminator, as memcpy brings over only the characters.
std::unique_ptr<char[]> copyText(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  std::unique_ptr<char[]> copy(new char[length + 1]());
  std::memcpy(copy.get(), text, length);
  return copy;
}

// Two absent texts are equal, but an absent text differs from an empty one. The null test must
// come first because strcmp needs two real strings.
bool sameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

// The header bytes have no initialiser of their own, so they are zeroed here. A fresh holder then
// has CDL mode 0, and hasLook() returns false.
KovaRawHeader::KovaRawHeader() { std::memset(m_fileHeader.bytes, 0, sizeof m_fileHeader.bytes); }

KovaRawHeader::KovaRawHeader(const KovaRawHeader& other)
    : m_fileHeader(other.m_fileHeader),
      m_lutSize(other.m_lutSize),
      m_extraValue1(other.m_extraValue1),
      m_extraValue2(other.m_extraValue2),
      m_extraTextA(copyText(other.extraTextA())),
      m_extraTextB(copyText(other.extraTextB())),
      m_extraTextC(copyText(other.extraTextC())) {
  // A released source still has its size but no LUT, so both are tested before copying.
  if (other.m_lutSize != 0 && other.m_lutData) m_lutData = copyBytes(other.m_lutData.get(), other.m_lutSize);
  std::memcpy(m_extraBytes, other.m_extraBytes, sizeof m_extraBytes);
  std::memcpy(m_extraBlock, other.m_extraBlock, sizeof m_extraBlock);
  setExtraBuffer(other.extraBuffer(), other.m_extraBufferSize);
}

KovaRawHeader& KovaRawHeader::operator=(const KovaRawHeader& other) {
  // Without this test, self-assignment would free the LUT below and then find nothing left to
  // copy.
  if (this == &other) return *this;
  m_fileHeader = other.m_fileHeader;
  m_lutData.reset();
  m_lutSize = 0;
  if (other.m_lutData) {
    m_lutSize = other.m_lutSize;
    m_lutData = copyBytes(other.m_lutData.get(), other.m_lutSize);
  }
  std::memcpy(m_extraBlock, other.m_extraBlock, sizeof m_extraBlock);
  std::memcpy(m_extraBytes, other.m_extraBytes, sizeof m_extraBytes);
  m_extraValue1 = other.m_extraValue1;
  m_extraValue2 = other.m_extraValue2;
  m_extraTextA = copyText(other.extraTextA());
  m_extraTextB = copyText(other.extraTextB());
  m_extraTextC = copyText(other.extraTextC());
  setExtraBuffer(other.extraBuffer(), other.m_extraBufferSize);
  return *this;
}

KovaRawHeader::~KovaRawHeader() = default;

void KovaRawHeader::release() {
  m_lutData.reset();
  m_extraTextB.reset();
  m_extraTextA.reset();
  m_extraTextC.reset();
  m_extraBuffer.reset();
}

void KovaRawHeader::setLut(const uint8_t* bytes, uint32_t size) {
  // The new copy is made before the old LUT is freed, and the size follows last, so a failed
  // allocation leaves the old pair intact.
  m_lutData = copyBytes(bytes, size);
  m_lutSize = size;
}

void KovaRawHeader::setExtraTextA(const char* text) { m_extraTextA = copyText(text); }

void KovaRawHeader::setExtraTextB(const char* text) { m_extraTextB = copyText(text); }

void KovaRawHeader::setExtraTextC(const char* text) { m_extraTextC = copyText(text); }

void KovaRawHeader::setExtraBytes(const uint8_t bytes[16]) { std::memcpy(m_extraBytes, bytes, sizeof m_extraBytes); }

void KovaRawHeader::setExtraBlock(const uint8_t bytes[84]) { std::memcpy(m_extraBlock, bytes, sizeof m_extraBlock); }

void KovaRawHeader::setExtraBuffer(const uint8_t* bytes, uint32_t size) {
  m_extraBuffer.reset();
  m_extraBufferSize = 0;
  if (bytes == nullptr) return;
  m_extraBuffer = copyBytes(bytes, size);
  m_extraBufferSize = size;
}

bool KovaRawHeader::operator==(const KovaRawHeader& other) const {
  if (std::memcmp(m_fileHeader.bytes, other.m_fileHeader.bytes, sizeof m_fileHeader.bytes) != 0) return false;
  // The negations turn both pointers into presence flags, so a LUT on one side only means unequal.
  // Sizes are compared only when both LUTs exist, which keeps a size left by release() from
  // counting.
  if (!m_lutData != !other.m_lutData) return false;
  if (m_lutData && (m_lutSize != other.m_lutSize || std::memcmp(m_lutData.get(), other.m_lutData.get(), m_lutSize) != 0))
    return false;
  if (!sameText(extraTextB(), other.extraTextB())) return false;
  if (m_extraValue1 != other.m_extraValue1 || m_extraValue2 != other.m_extraValue2) return false;
  if (std::memcmp(m_extraBytes, other.m_extraBytes, sizeof m_extraBytes) != 0) return false;
  if (!sameText(extraTextA(), other.extraTextA())) return false;
  if (m_extraBufferSize != other.m_extraBufferSize) return false;
  if (!m_extraBuffer) return true;
  return other.m_extraBuffer && std::memcmp(m_extraBuffer.get(), other.m_extraBuffer.get(), m_extraBufferSize) == 0;
}

bool KovaRawHeader::sameImageContent(const KovaRawHeader& other) const {
  // The range includes the section's leading valid word, so two sections with equal fields but
  // different valid words are not the same.
  return std::memcmp(m_fileHeader.bytes + kImageContentOffset, other.m_fileHeader.bytes + kImageContentOffset,
                     kImageContentSize) == 0;
}

bool KovaRawHeader::hasLook() const {
  const uint16_t subProduct = m_fileHeader.u16(kCameraSubProduct);
  // 0xFFFF means unset but also has bit 0x10 set, so it must be excluded first. For example,
  // 0x0012 ends here with false, while 0xFFFF goes on to the CDL mode.
  if (subProduct != 0xFFFF && (subProduct & 0x10) != 0) return false;
  const uint32_t cdlMode = m_fileHeader.u32(kCdlMode);
  // A set CDL mode settles the matter either way; the look name is consulted only when all its
  // bits are set.
  if (cdlMode != 0xFFFFFFFFu) return cdlMode != 0;
  const uint8_t* name = m_fileHeader.bytes + kLookName;
  if (name[0] == 0x00 || name[0] == 0xFF) return false;
  // A non-zero last byte means the name fills all 32 characters, so it can't be the short "None".
  if (name[kLookNameSize - 1] != 0) return true;
  // Five bytes take in the terminator: "None" counts as no look, but "Nonesuch" differs at the
  // fifth byte and does count.
  return std::memcmp(name, "None", 5) != 0;
}
