/*
 * Checks, decodes and builds binary look files, and holds the look's texts, target, key and design
 * data in between. Reading has two stages: validate throws on the first failed check and otherwise
 * returns an Image of pointers into the caller's buffer, then take copies what they point at into
 * the object. Writing lays out the blocks behind the fixed text fields, fills in the header and
 * computes the CRC last. The setters keep stored lengths within their fields, which the accessors
 * and write rely on. The static functions peek at a raw image without validating it.
 */
#include "colorcore/lookfile/cicKova2LookFile.h"

#include <algorithm>
#include <cstring>

#include "colorcore/cicIds.h"
#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

#define LOOK_WHERE(line) CIC_WHERE("cicKova2LookFile", line)

constexpr unsigned kVideoParamKeyLength = 24;
// Limits for a LUT that is read, from 162 bytes at 3 points to 1647750 at 65. A written LUT has
// kMeshSize points.
constexpr int kMinMeshSize = 3;
constexpr int kMaxMeshSize = 65;

// Throws, so the code behind a failed check never runs and validate can test its fields one after
// another.
[[noreturn]] void refuse(int code, const char* where, const char* message) {
  throw CicSignal(code, where, message);
}

uint16_t le16(const uint8_t* p) {
  uint16_t v = 0;
  readLE16(p, v);
  return v;
}

uint32_t le32(const uint8_t* p) {
  uint32_t v = 0;
  readLE32(p, v);
  return v;
}

}  // namespace

// The target must be set before reset, which takes the colour-space name length from it.
Kova2LookFile::Kova2LookFile(const ColorSpaces& registry)
    : registry_(registry), target_(registry.colorSpace(ColorSpaceIndex::kRec1886)) {
  reset();
}

Kova2LookFile::~Kova2LookFile() = default;

Kova2LookFile::Image Kova2LookFile::validate(const void* buffer, unsigned size) const {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (bytes == nullptr || size < kHeaderSize) refuse(3, LOOK_WHERE(298), "Illegal size of look file buffer!");
  if (le32(bytes) != kMagic) refuse(8, LOOK_WHERE(301), "The magic word does not match!");
  uint32_t version = le32(bytes + 4);
  if (version == 1) refuse(17, LOOK_WHERE(305), "This version is no longer supported!");
  if (version > kVersion) refuse(9, LOOK_WHERE(307), "Unknown look file version!");
  // These lengths later bound copies out of the fixed name and note fields, so a larger value must
  // not get through.
  if (le16(bytes + 30) > kNameField) {
    refuse(3, LOOK_WHERE(311), "Illegal value for length of the lut file name!");
  }
  if (le16(bytes + 32) > kNoteField) refuse(3, LOOK_WHERE(314), "Illegal value for length of look note!");
  if (le32(bytes + 12) != kParameterOffset) {
    refuse(3, LOOK_WHERE(318), "Illegal value for parameter offset!");
  }

  Image image;
  image.parameterCount = le32(bytes + 16);
  // 64-bit sums: no field can wrap them.
  uint64_t expected = kParameterOffset + 8ull * image.parameterCount;
  // Zero means no LUT. Otherwise the LUT must follow the parameters directly: with 10 records it
  // starts at 1408 + 80 = 1488.
  uint32_t lutOffset = le32(bytes + 20);
  if (lutOffset != 0) {
    if (lutOffset != expected) refuse(3, LOOK_WHERE(326), "Illegal value for 3d lut offset!");
    uint32_t n = le32(bytes + 24);
    if (n < kMinMeshSize || n > kMaxMeshSize) {
      refuse(3, LOOK_WHERE(329), "Illegal value for 3d lut mesh size!");
    }
    image.meshSize = static_cast<int>(n);
    expected += 6ull * n * n * n;
  }
  const uint64_t designStart = expected;
  image.designLength = le32(bytes + 104);
  expected += image.designLength;
  // An exact match, with neither gap nor trailing bytes. It also proves that the text fields up to
  // 1408 lie inside the buffer, so it must come before the colour-space name is read.
  if (expected != size) refuse(3, LOOK_WHERE(335), "Illegal size of look file!");
  // The offset is compared only when there is design data; with length 0 the field is ignored.
  if (image.designLength != 0 && le32(bytes + 100) != designStart) {
    refuse(3, LOOK_WHERE(338), "Illegal value for lut design data offset!");
  }

  // The colour-space field need not be terminated: compare within it only.
  char colorSpaceName[kColorSpaceField + 1] = {};
  std::memcpy(colorSpaceName, bytes + kColorSpaceOffset, kColorSpaceField);
  // The first matching entry in registry order wins.
  for (int i = 0; i < ColorSpaces::kCount && image.target == nullptr; ++i) {
    const DisplayColorSpace* entry = registry_.colorSpace(i);
    if (entry->matchesPrefix(colorSpaceName, 0)) image.target = entry;
  }
  if (image.target == nullptr) refuse(15, LOOK_WHERE(352), "Unknown target color space name!");
  if (!checkCrc(bytes, size)) refuse(10, LOOK_WHERE(371), "The CRC value does not match!");

  image.crc = le32(bytes + 8);
  image.lookFeature = le16(bytes + 28);
  image.nameLength = le16(bytes + 30);
  image.noteLength = le16(bytes + 32);
  // The file may name its target by an alternative name of another length:
  // a later write stores the entry's own name whole.
  image.colorSpaceNameLength = static_cast<uint16_t>(image.target->nameLength());
  std::memcpy(image.key, bytes + 36, kKeyField);
  // The header stores no key length, so it is the distance to the first NUL, or 64 when the field
  // is full.
  image.keyLength = static_cast<uint16_t>(strnlen(image.key, kKeyField));
  image.name = bytes + kNameOffset;
  image.note = bytes + kNoteOffset;
  image.parameters = bytes + kParameterOffset;
  image.lut = image.meshSize != 0 ? bytes + lutOffset : nullptr;
  image.design = image.designLength != 0 ? bytes + designStart : nullptr;
  return image;
}

void Kova2LookFile::read(const void* buffer, unsigned size) {
  take(validate(buffer, size));
}

void Kova2LookFile::take(const Image& image) {
  // Clears first, so that design data of an earlier look does not survive when the new image has
  // none.
  reset();
  crc_ = image.crc;
  lookFeature_ = image.lookFeature;
  nameLength_ = image.nameLength;
  noteLength_ = image.noteLength;
  colorSpaceNameLength_ = image.colorSpaceNameLength;
  std::memcpy(key_, image.key, kKeyField);
  keyLength_ = image.keyLength;
  std::memcpy(name_, image.name, kNameField);
  std::memcpy(note_, image.note, kNoteField);
  target_ = image.target;

  // The pointer is dropped before lutCopy_ is resized, which may move its storage, and set again
  // once the new entries are in place.
  values_.meshSize = 0;
  values_.lut = nullptr;
  if (image.lut != nullptr) {
    const size_t count = static_cast<size_t>(image.meshSize) * image.meshSize * image.meshSize * 3;
    lutCopy_.resize(count);
    // Decoded entry by entry, because the file is little-endian whatever the host is.
    for (size_t i = 0; i < count; ++i) lutCopy_[i] = le16(image.lut + 2 * i);
    values_.meshSize = image.meshSize;
    values_.lut = lutCopy_.data();
  }
  values_.parameters.resize(image.parameterCount);
  for (uint32_t i = 0; i < image.parameterCount; ++i) {
    // The product cannot wrap: validate matched 8 * parameterCount plus the other blocks against a
    // 32-bit size.
    const uint8_t* record = image.parameters + 8 * i;
    values_.parameters[i].id = static_cast<int>(le32(record));
    readLE32Float(record + 4, values_.parameters[i].value);
  }
  if (image.design != nullptr) {
    // Copied, so that the design data stays valid after the caller frees the file buffer.
    designCopy_.assign(image.design, image.design + image.designLength);
    designData_ = designCopy_.data();
    designLength_ = image.designLength;
  }
}

unsigned Kova2LookFile::fileSize(unsigned parameterCount, bool withLut) const {
  // With 10 parameters, a LUT and no design data this is 1408 + 80 + 215622 = 217110.
  return kParameterOffset + 8u * parameterCount + (withLut ? kLutBytes : 0u) + designLength_;
}

void Kova2LookFile::write(void* buffer, const LookValues& values) {
  const bool withLut = values.lut != nullptr;
  const unsigned count = static_cast<unsigned>(values.parameters.size());
  const unsigned size = fileSize(count, withLut);
  auto* bytes = static_cast<uint8_t*>(buffer);
  // The buffer must hold fileSize bytes. Clearing it gives the gaps and the unused tails of the
  // fields defined contents, which the CRC covers too.
  std::memset(bytes, 0, size);
  unsigned keyLength = 0;
  // May change key_, so that the stored key agrees with the presence of a LUT.
  const char* key = lutDesignDataKey(withLut, keyLength);

  const bool withDesign = designData_ != nullptr && designLength_ != 0;
  // Offsets are worked out backwards from the end. For 10 parameters with a LUT and no design
  // data, end is 217110, the LUT starts at 1488 and the parameters at 1408, the offset validate
  // demands.
  const unsigned end = size - designLength_;
  const unsigned lutOffset = withLut ? end - kLutBytes : 0;
  const unsigned parameterStart = (withLut ? lutOffset : end) - 8 * count;

  std::memcpy(bytes + kNameOffset, name_, kNameField);
  std::memcpy(bytes + kNoteOffset, note_, std::min<unsigned>(noteLength_, kNoteField));
  std::memcpy(bytes + kColorSpaceOffset, target_->name(),
              std::min<unsigned>(colorSpaceNameLength_, kColorSpaceField));

  uint8_t* record = bytes + parameterStart;
  for (const LookParameter& p : values.parameters) {
    record = writeLE32(record, static_cast<uint32_t>(p.id));
    record = writeLE32Float(record, p.value);
  }
  if (withLut) {
    uint8_t* out = bytes + lutOffset;
    for (unsigned i = 0; i < kLutBytes / 2; ++i) out = writeLE16(out, values.lut[i]);
  }
  if (withDesign) std::memcpy(bytes + end, designData_, designLength_);

  uint8_t* h = bytes;
  h = writeLE32(h, kMagic);
  h = writeLE32(h, kVersion);
  // Skips the CRC field, which is filled after the rest of the file is complete.
  h += 4;
  h = writeLE32(h, parameterStart);
  h = writeLE32(h, count);
  h = writeLE32(h, lutOffset);
  h = writeLE32(h, withLut ? kMeshSize : 0);
  h = writeLE16(h, lookFeature_);
  h = writeLE16(h, nameLength_);
  h = writeLE16(h, noteLength_);
  h = writeLE16(h, colorSpaceNameLength_);
  // The header fields written so far end at byte 36, where the key field begins; it reaches up to
  // the design offset at 100.
  std::memcpy(h, key, keyLength);
  writeLE32(bytes + 100, withDesign ? end : 0);
  writeLE32(bytes + 104, withDesign ? designLength_ : 0);
  // Must follow the last write to the covered bytes. The CRC starts at byte 12, so storing it at
  // byte 8 does not alter it.
  crc_ = computeCrc(bytes, size);
  storeCrc(bytes, crc_);
}

void Kova2LookFile::storeCrc(void* buffer, uint32_t crc) {
  writeLE32(static_cast<uint8_t*>(buffer) + kCrcOffset, crc);
}

void Kova2LookFile::setLutFileName(const char* name, unsigned length) {
  // Length 0 clears the name and is accepted with a null pointer.
  if (length == 0) {
    std::memset(name_, 0, kNameField);
    nameLength_ = 0;
    return;
  }
  if (length > kNameField) {
    refuse(3, LOOK_WHERE(520), "Length of the lut file name exceed maximal allowed length!");
  }
  if (name == nullptr) {
    refuse(3, LOOK_WHERE(524), "Lut file name is NULL. Illegal value for length of the lut file name!");
  }
  // The whole field is rewritten so that no byte of a longer old name is saved.
  std::memset(name_, 0, kNameField);
  std::memcpy(name_, name, length);
  nameLength_ = static_cast<uint16_t>(length);
}

void Kova2LookFile::setLookNote(const char* note, unsigned length) {
  if (length == 0) {
    std::memset(note_, 0, kNoteField);
    noteLength_ = 0;
    return;
  }
  if (length > kNoteField || note == nullptr) {
    refuse(3, LOOK_WHERE(540), "Illegal value for length of look note!");
  }
  // Cleared in full before the copy, so a shorter note leaves no rest of the old one in the field.
  std::memset(note_, 0, kNoteField);
  std::memcpy(note_, note, length);
  noteLength_ = static_cast<uint16_t>(length);
}

const char* Kova2LookFile::lutFileName() {
  // A name of 64 characters fills its field without a terminator; the string copy supplies one.
  nameText_.assign(name_, nameLength_);
  return nameText_.c_str();
}

const char* Kova2LookFile::lookNote() {
  noteText_.assign(note_, noteLength_);
  return noteText_.c_str();
}

const char* Kova2LookFile::targetColorSpaceName() {
  colorSpaceText_.assign(target_->name(), colorSpaceNameLength_);
  return colorSpaceText_.c_str();
}

int Kova2LookFile::setTargetColorSpace(int index) {
  const DisplayColorSpace* entry = registry_.colorSpace(index);
  if (entry == nullptr) return 3;
  // Compared by name, so choosing the current target again succeeds without calling the listener.
  if (std::strcmp(entry->name(), target_->name()) == 0) return 0;
  target_ = entry;
  colorSpaceNameLength_ = static_cast<uint16_t>(entry->nameLength());
  // Called after both members are updated, so the listener sees the new target. take sets the
  // target without this call.
  if (targetListener_) targetListener_();
  return 0;
}

void Kova2LookFile::setLutDesignData(const void* data, unsigned length) {
  if (length != 0 && data == nullptr) {
    refuse(3, LOOK_WHERE(610), "Illegal value for lut design data, input size is not zero!");
  }
  // Only the pointer is kept, and write reads through it later. A nonzero length therefore implies
  // a non-null pointer.
  designData_ = data;
  designLength_ = length;
}

void Kova2LookFile::setLutDesignDataKey(const char* key, unsigned length) {
  if (length > kKeyField || (length != 0 && key == nullptr)) {
    refuse(3, LOOK_WHERE(630), "Illegal value for length of lut design data key!");
  }
  // The key must not point into key_, which lutDesignDataKey returns: it would be cleared before
  // it is copied.
  std::memset(key_, 0, kKeyField);
  if (length != 0) std::memcpy(key_, key, length);
  keyLength_ = static_cast<uint16_t>(length);
}

const char* Kova2LookFile::lutDesignDataKey(bool withUserLut, unsigned& length) {
  // Without a LUT any other key is overwritten and does not come back when a LUT is added later.
  // With a LUT only the video-parameter key is removed; another key stays.
  if (!withUserLut) {
    setLutDesignDataKey(kVideoParamKey, kVideoParamKeyLength);
  } else if (isVideoParamKey(key_, keyLength_)) {
    setLutDesignDataKey(nullptr, 0);
  }
  length = keyLength_;
  return key_;
}

void Kova2LookFile::resetHeader() {
  crc_ = 0;
  lookFeature_ = 0;
  nameLength_ = 0;
  noteLength_ = 0;
  colorSpaceNameLength_ = static_cast<uint16_t>(target_->nameLength());
  std::memset(key_, 0, kKeyField);
}

void Kova2LookFile::reset() {
  // The target, its listener, the values of the last read and the copies behind them are kept.
  resetHeader();
  std::memset(name_, 0, kNameField);
  std::memset(note_, 0, kNoteField);
  designData_ = nullptr;
  designLength_ = 0;
  keyLength_ = 0;
}

void Kova2LookFile::clear() {
  // Unlike reset, this keeps the look note and the stored CRC.
  lookFeature_ = 0;
  nameLength_ = 0;
  std::memset(name_, 0, kNameField);
  std::memset(key_, 0, kKeyField);
  designData_ = nullptr;
  designLength_ = 0;
  keyLength_ = 0;
}

bool Kova2LookFile::fileTargetColorSpaceName(const void* buffer, unsigned size, const char*& name,
                                             unsigned& length) {
  // Asks for 1408 bytes, not just the header, since the name field occupies bytes 1344 to 1407. On
  // false the outputs are untouched.
  if (buffer == nullptr || size < kParameterOffset) return false;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  name = reinterpret_cast<const char*>(bytes + kColorSpaceOffset);
  // The stored length is unchecked here, so it is capped at the field. The name points into the
  // buffer and need not be terminated.
  length = std::min<unsigned>(le16(bytes + 34), kColorSpaceField);
  return true;
}

int Kova2LookFile::lookFileFeature(const void* buffer, unsigned size, int feature, int& value) {
  if (buffer == nullptr || size < kHeaderSize) return 3;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  switch (feature) {
    // A nonzero LUT offset counts as having a LUT; the offset itself is not checked.
    case 1: value = le32(bytes + 20) != 0 ? 1 : 0; return 0;
    case 2: value = le16(bytes + 28); return 0;
    default: return 16;
  }
}

bool Kova2LookFile::isVideoParamKey(const char* key, unsigned length) {
  // The length is compared first, so memcmp reads no further than the key reaches, and a longer
  // key with the same beginning does not match.
  return length == kVideoParamKeyLength && key != nullptr &&
         std::memcmp(key, kVideoParamKey, kVideoParamKeyLength) == 0;
}

}  // namespace CameraImageCore
