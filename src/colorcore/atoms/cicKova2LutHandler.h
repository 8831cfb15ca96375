#pragma once

#include <cstdint>
#include <vector>

#include "colorcore/atoms/cicKova2MetaDataHandler.h"

namespace CameraImageCore {

class DisplayColorSpace;

// The big-endian 3D LUT atoms: a header (size, maker id "KVLF", version 1,
// revision, full scale 65535, normalisation gain and offset, mesh size 33,
// the colour space's registry name zero-padded to a whole word), then 33^3
// interleaved u16 RGB entries, blue fastest, padded to a whole word.
class Kova2LutHandler : public Kova2MetaDataHandler {
 public:
  static constexpr uint32_t kManufacturerId = 0x4B564C46;
  static constexpr unsigned kFixedHeader = 28;
  static constexpr int kMeshSize = 33;
  static constexpr int kFullScale = 65535;

  ~Kova2LutHandler() override;

  void write(void* buffer) override;
  unsigned headerSize() const override;
  unsigned atomSize() override;

  // The Rec. 709 form names registry entry 0 and holds the look as seen in
  // Rec. 709; the core sets it before every size request and write.
  void setRec709Form(bool rec709) { rec709_ = rec709; }

 protected:
  // nodeRec709 is sampled in the Rec. 709 form, nodeTarget otherwise.
  Kova2LutHandler(Kova2ImageCore& core, int nodeRec709, int nodeTarget);

  // Checks the whole atom and returns the colour space it names. With
  // samples, the entries are decoded into `samples` as well.
  int readAtom(const AtomBytes& atom, std::vector<uint16_t>* samples) const;
  static unsigned sampleBytes();

 private:
  const DisplayColorSpace* writtenColorSpace() const;

  int nodeRec709_;
  int nodeTarget_;
  bool rec709_ = false;
};

}  // namespace CameraImageCore
