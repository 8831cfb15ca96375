/*
 * Reads fields out of a binary key block, checking each one's extent before touching its bytes.
 * The signed, float and counted-text getters build on the plain ones and pass on their empty
 * answer.
 */
#include "clips/qtmeta/KeyBlock.h"

#include <cstring>

#include "clips/qtmeta/BigEndian.h"

std::optional<uint8_t> KeyBlock::u8(size_t offset) const {
  if (!holds(offset, 1)) return std::nullopt;
  return static_cast<uint8_t>(bytes[offset]);
}

std::optional<uint16_t> KeyBlock::u16(size_t offset) const {
  if (!holds(offset, 2)) return std::nullopt;
  return readBigEndian16(bytes.data() + offset);
}

std::optional<int16_t> KeyBlock::i16(size_t offset) const {
  const auto value = u16(offset);
  if (!value) return std::nullopt;
  return static_cast<int16_t>(*value);
}

std::optional<uint32_t> KeyBlock::u32(size_t offset) const {
  if (!holds(offset, 4)) return std::nullopt;
  return readBigEndian32(bytes.data() + offset);
}

std::optional<float> KeyBlock::f32(size_t offset) const {
  const auto word = u32(offset);
  if (!word) return std::nullopt;
  float value;
  // Copies the bit pattern; a cast would convert the integer's value instead.
  std::memcpy(&value, &*word, 4);
  return value;
}

std::optional<std::string> KeyBlock::text(size_t offset, size_t length) const {
  // The full length must fit, even if a NUL ends the text sooner.
  if (!holds(offset, length)) return std::nullopt;
  const std::string field = bytes.substr(offset, length);
  return field.substr(0, field.find('\0'));
}

std::optional<std::string> KeyBlock::countedText(size_t lengthOffset) const {
  const auto length = u16(lengthOffset);
  if (!length) return std::nullopt;
  // With the length at offset 10, the text starts at 12.
  return text(lengthOffset + 2, *length);
}
