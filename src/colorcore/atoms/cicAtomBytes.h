#pragma once

#include <cstdint>
#include <string>

namespace CameraImageCore {

// A metadata atom handed in from a clip: its bytes and their real size. Every
// read is checked against the size first and refused with CicSignal 3
// "Illegal size of metadata buffer!" when it would leave the atom, so a
// truncated or lying atom can never be read past its end.
class AtomBytes {
 public:
  // A null buffer or a size of 0 (an unknown size) is refused the same way.
  AtomBytes(const void* data, unsigned size);

  unsigned size() const { return size_; }
  // Refuses unless [offset, offset + length) lies inside the atom.
  void require(uint64_t offset, uint64_t length) const;
  const uint8_t* at(uint64_t offset, uint64_t length) const;

  uint16_t be16(unsigned offset) const;
  uint32_t be32(unsigned offset) const;
  float beFloat(unsigned offset) const;
  uint16_t le16(unsigned offset) const;
  uint32_t le32(unsigned offset) const;
  // The text of a zero-padded field: up to its first NUL, at most the field.
  std::string text(unsigned offset, unsigned field) const;

  // Writers of the big-endian atoms.
  static uint8_t* writeBeFloat(uint8_t* p, float v);
  // Sizes in the atoms are padded to whole 32-bit words.
  static uint64_t roundUp4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

 private:
  const uint8_t* data_;
  unsigned size_;
};

}  // namespace CameraImageCore
