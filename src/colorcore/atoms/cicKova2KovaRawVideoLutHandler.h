#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colorcore/atoms/cicKova2MetaDataHandler.h"

namespace CameraImageCore {

class AtomBytes;

// The raw clips' look atom "com.kova.kovaraw.lut3d", little-endian: magic
// "KOVLUT3D", version, revision, size, the MD5 digest of bytes 36 to the end,
// the LUT file name, the target colour space without its common prefix, the
// block table, then the LUT block (mesh size, full scale, look feature,
// layout, u16 samples), the design block (a look with a user 3D LUT: its
// design data; without: the 84-byte video parameter record) and the note.
class Kova2KovaRawVideoLutHandler : public Kova2MetaDataHandler {
 public:
  static constexpr unsigned kHeaderSize = 192;
  static constexpr unsigned kNameOffset = 36;
  static constexpr unsigned kColorSpaceOffset = 100;
  static constexpr unsigned kField = 64;
  static constexpr unsigned kLutBlockHeader = 12;
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;
  // Registry names all begin with "com.apple.proapps.colorspace.".
  static constexpr int kPrefixLength = 29;

  explicit Kova2KovaRawVideoLutHandler(Kova2ImageCore& core);
  ~Kova2KovaRawVideoLutHandler() override;

  void write(void* buffer) override;
  void read(const void* buffer, unsigned size) override;
  void reset() override;
  unsigned headerSize() const override { return kHeaderSize; }
  unsigned atomSize() override;

  // The target colour space an atom names (registry index).
  int targetColorSpaceIndex(const void* buffer, unsigned size) const;
  // 148 without a user 3D LUT; with one, its design data and key (0 when it
  // has none).
  unsigned designBlockSize();
  // With a user 3D LUT but no design data nothing is written: CicSignal 6.
  void writeDesignBlock(void* buffer);
  // A design block as stored in the atom; length 0 does nothing.
  void setDesignBlock(const void* data, unsigned length);

 private:
  // An atom that passed every check, pointing into the caller's buffer.
  struct Parsed;

  void parse(const AtomBytes& atom, Parsed& out) const;
  void parseLutBlock(const AtomBytes& atom, uint32_t size, Parsed& out) const;
  void parseDesignBlock(const AtomBytes& atom, uint32_t offset, uint32_t size, Parsed& out) const;
  static void parseVideoRecord(const AtomBytes& atom, unsigned offset, float values[]);
  void apply(const Parsed& parsed);
  void applyDesignData(const char* key, const uint8_t* data, unsigned length);
  void lutForm(int& n, int& fullScale, int& layout) const;
  unsigned lutBlockSize() const;
  void writeVideoRecord(uint8_t* p);

  int n_ = 33;
  int fullScale_ = 65535;
  int layout_ = 0;
  std::vector<uint16_t> lut_;
  std::vector<uint8_t> design_;
};

}  // namespace CameraImageCore
