#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A binary static key (look, video-parameter and audio blocks) read field by
// field, numbers big-endian. A field that does not lie wholly inside the
// block is missing: the getters answer nothing and never read past the end.
class KeyBlock {
 public:
  explicit KeyBlock(const std::string& bytes) : bytes(bytes) {}

  std::optional<uint8_t> u8(size_t offset) const;
  std::optional<uint16_t> u16(size_t offset) const;
  std::optional<int16_t> i16(size_t offset) const;
  std::optional<uint32_t> u32(size_t offset) const;
  std::optional<float> f32(size_t offset) const;
  // length bytes at offset, cut at the first NUL.
  std::optional<std::string> text(size_t offset, size_t length) const;
  // A text field preceded by its u16 length.
  std::optional<std::string> countedText(size_t lengthOffset) const;

 private:
  bool holds(size_t offset, size_t length) const { return offset <= bytes.size() && length <= bytes.size() - offset; }

  const std::string& bytes;
};
