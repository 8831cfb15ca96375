/*
 * Carries the LUT file name and the look note between the look file and a big-endian atom. The
 * name has a fixed field, so only the note changes the atom's size, and sizeForNote serves the
 * size request, writing and the check on reading alike. Reading validates every length before it
 * changes the look file.
 */
#include "colorcore/atoms/cicKova2LookFileInfoHandler.h"

#include <cstring>

#include "colorcore/atoms/cicAtomBytes.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace CameraImageCore {

namespace {

#define INFO_WHERE(line) CIC_WHERE("cicKova2LookFileInfoHandler", line)

constexpr uint16_t kHighestVersion = 2;
constexpr unsigned kNoteOffset = 76;

// A five-byte note takes eight bytes, so the atom has 76 + 8 = 84; the longest note of 1024 gives
// 1100.
unsigned sizeForNote(unsigned noteLength) {
  return static_cast<unsigned>(Kova2LookFileInfoHandler::kHeaderSize + AtomBytes::roundUp4(noteLength));
}

}  // namespace

Kova2LookFileInfoHandler::Kova2LookFileInfoHandler(Kova2ImageCore& core)
    : Kova2MetaDataHandler(core) {}

unsigned Kova2LookFileInfoHandler::atomSize() { return sizeForNote(core().lookFile().lookNoteLength()); }

void Kova2LookFileInfoHandler::write(void* buffer) {
  Kova2LookFile& file = core().lookFile();
  const unsigned nameLength = file.lutFileNameLength();
  const unsigned noteLength = file.lookNoteLength();
  // Both lengths are checked before the buffer is touched. A longer name would run into the note
  // length behind its field.
  if (nameLength > kNameField) {
    throw CicSignal(3, INFO_WHERE(70), "Illegal value for length of the lut file name!");
  }
  if (noteLength > kMaxNote) throw CicSignal(3, INFO_WHERE(75), "Illegal value for length of look note!");
  const unsigned size = sizeForNote(noteLength);
  const bool rec709 = core().targetColorSpace() == core().colorSpace(ColorSpaceIndex::kRec1886);
  auto* start = static_cast<uint8_t*>(buffer);
  std::memset(start, 0, size);
  uint8_t* p = writeBE32(start, size);
  p = writeBE16(p, rec709 ? 1 : 2);
  p = writeBE16(p, 0);
  p = writeBE16(p, static_cast<uint16_t>(nameLength));
  std::memcpy(p, file.lutFileName(), nameLength);
  // The note length stands at 10 + 64 = 74 however short the name is, which leaves p at 76, where
  // the note begins.
  p = writeBE16(start + 10 + kNameField, static_cast<uint16_t>(noteLength));
  std::memcpy(p, file.lookNote(), noteLength);
}

void Kova2LookFileInfoHandler::read(const void* buffer, unsigned size) {
  const AtomBytes atom(buffer, size);
  atom.require(0, kHeaderSize);
  const uint32_t atomSize = atom.be32(0);
  atom.require(0, atomSize);
  if (atom.be16(4) > kHighestVersion) {
    throw CicSignal(14, INFO_WHERE(104), "Unknown version of metadata!");
  }
  const unsigned nameLength = atom.be16(8);
  if (nameLength > kNameField) {
    throw CicSignal(3, INFO_WHERE(110), "Illegal value for length of the lut file name!");
  }
  const unsigned noteLength = atom.be16(74);
  if (noteLength > kMaxNote) throw CicSignal(3, INFO_WHERE(116), "Illegal value for length of look note!");
  // The stored size must be exactly what the note length calls for, so the note is known to lie
  // inside the atom before it is taken below. The buffer itself may be longer than the atom.
  if (atomSize != sizeForNote(noteLength)) {
    throw CicSignal(3, INFO_WHERE(121), "Wrong size of the header in the structure");
  }
  Kova2LookFile& file = core().lookFile();
  file.setLutFileName(reinterpret_cast<const char*>(atom.at(10, nameLength)), nameLength);
  file.setLookNote(reinterpret_cast<const char*>(atom.at(kNoteOffset, noteLength)), noteLength);
}

void Kova2LookFileInfoHandler::reset() {
  core().lookFile().setLutFileName(nullptr, 0);
  core().lookFile().setLookNote(nullptr, 0);
}

}  // namespace CameraImageCore
