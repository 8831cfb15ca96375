/*
 * Writes and checks the big-endian atoms that hold a look as a 3D LUT with 33 mesh points per
 * axis. The Rec. 709 flag selects both the node sampled and the colour space named, and through
 * the name's length also the header size. It must therefore be the same for a size request and the
 * write that follows. readAtom only validates and decodes; it returns the colour space index and
 * leaves the core unchanged.
 */
#include "colorcore/atoms/cicKova2LutHandler.h"

#include <cstring>

#include "colorcore/atoms/cicAtomBytes.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace CameraImageCore {

namespace {

#define LUT_WHERE(line) CIC_WHERE("cicKova2LutHandler", line)

constexpr uint16_t kLutVersion = 1;
// 107811 values, or 215622 bytes, which sampleBytes rounds up to 215624.
constexpr unsigned kEntries = 3 * 33 * 33 * 33;

// A name of 34 bytes gives a header of 28 + 36 = 64; the samples start right behind it.
unsigned headerSizeFor(unsigned nameLength) {
  return static_cast<unsigned>(Kova2LutHandler::kFixedHeader + AtomBytes::roundUp4(nameLength));
}

}  // namespace

Kova2LutHandler::Kova2LutHandler(Kova2ImageCore& core, int nodeRec709, int nodeTarget)
    : Kova2MetaDataHandler(core), nodeRec709_(nodeRec709), nodeTarget_(nodeTarget) {}

Kova2LutHandler::~Kova2LutHandler() = default;

unsigned Kova2LutHandler::sampleBytes() { return static_cast<unsigned>(AtomBytes::roundUp4(2 * kEntries)); }

const DisplayColorSpace* Kova2LutHandler::writtenColorSpace() const {
  return rec709_ ? core().colorSpace(ColorSpaceIndex::kRec1886) : core().targetColorSpace();
}

unsigned Kova2LutHandler::headerSize() const {
  return headerSizeFor(static_cast<unsigned>(writtenColorSpace()->nameLength()));
}

unsigned Kova2LutHandler::atomSize() { return headerSize() + sampleBytes(); }

void Kova2LutHandler::write(void* buffer) {
  std::vector<uint16_t> samples(kEntries);
  // Sampling comes first, so an error leaves the buffer untouched.
  const int code = core().get3DLut16(rec709_ ? nodeRec709_ : nodeTarget_, kMeshSize, samples.data(),
                                     0, kFullScale);
  if (code != 0) throw CicSignal(code, LUT_WHERE(120), "Error by export 3D lut!");
  double gain = 1.0;
  double offset = 0.0;
  core().getParameter(ParameterId::kNormalisationGain, gain);
  core().getParameter(ParameterId::kNormalisationOffset, offset);

  const DisplayColorSpace* space = writtenColorSpace();
  const unsigned nameLength = static_cast<unsigned>(space->nameLength());
  const unsigned header = headerSizeFor(nameLength);
  auto* p = static_cast<uint8_t*>(buffer);
  // The word padding after the entries is zeroed too, so that equal looks
  // always give equal atoms.
  std::memset(p, 0, header + sampleBytes());
  p = writeBE32(p, header);
  p = writeBE32(p, kManufacturerId);
  p = writeBE16(p, kLutVersion);
  p = writeBE16(p, 0);
  p = writeBE32(p, kFullScale);
  p = AtomBytes::writeBeFloat(p, static_cast<float>(gain));
  p = AtomBytes::writeBeFloat(p, static_cast<float>(offset));
  p = writeBE16(p, kMeshSize);
  p = writeBE16(p, static_cast<uint16_t>(nameLength));
  std::memcpy(p, space->name(), nameLength);
  // Set anew from the header size, because the name may end up to three padding bytes before the
  // samples.
  p = static_cast<uint8_t*>(buffer) + header;
  for (uint16_t v : samples) p = writeBE16(p, v);
}

// The samples pointer may be null when only the colour space is wanted. The vector is not touched
// until every check has passed. The gain, offset and stored name length are not evaluated here.
int Kova2LutHandler::readAtom(const AtomBytes& atom, std::vector<uint16_t>* samples) const {
  atom.require(0, kFixedHeader);
  const uint32_t header = atom.be32(0);
  atom.require(0, header);
  if (atom.be32(4) != kManufacturerId) {
    throw CicSignal(8, LUT_WHERE(160), "The manufacture ID does not match!");
  }
  if (atom.be16(8) > kLutVersion) throw CicSignal(14, LUT_WHERE(164), "Unknown version of metadata!");
  if (atom.be32(12) != kFullScale) throw CicSignal(3, LUT_WHERE(168), "Illegal scaling factor value!");
  if (atom.be16(24) != kMeshSize) throw CicSignal(3, LUT_WHERE(172), "Illegal number of meshpoints!");
  // Has to stand before the subtraction below, which would wrap around for a header shorter than
  // 28 bytes.
  if (header < kFixedHeader) {
    throw CicSignal(3, LUT_WHERE(180), "Wrong size of the header in the structure");
  }
  const int index = colorSpaceByPrefix(atom.text(kFixedHeader, header - kFixedHeader));
  // The name was looked up in the padded text, so the header size must also fit the registry name
  // that was found.
  if (header != headerSizeFor(colorSpaceNameLength(index))) {
    throw CicSignal(3, LUT_WHERE(180), "Wrong size of the header in the structure");
  }
  // The whole atom must be there, also where only its header is taken.
  atom.require(header, sampleBytes());
  if (samples != nullptr) {
    samples->resize(kEntries);
    for (unsigned i = 0; i < kEntries; ++i) (*samples)[i] = atom.be16(header + 2 * i);
  }
  return index;
}

}  // namespace CameraImageCore
