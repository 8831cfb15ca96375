/*
 * Stores a whole look in one little-endian atom and loads it back. Writing samples the look as a
 * 3D LUT, lays the LUT, design and note blocks behind the header and seals the result with a
 * digest. Reading has two halves: parse checks and decodes the atom into a Parsed without changing
 * the core, then apply hands the result over. The key at the start of the design block decides the
 * kind of look: the video key restores the video parameters, while another key or a missing block
 * makes the samples the user 3D LUT. The handler owns the table that the core borrows.
 */
#include "colorcore/atoms/cicKova2KovaRawVideoLutHandler.h"

#include <cstring>

#include "base/LookBlockDigest.h"
#include "colorcore/atoms/cicAtomBytes.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/cores/cicVideoParameters.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace CameraImageCore {

namespace {

#define RAW_WHERE(line) CIC_WHERE("cicKova2KovaRawVideoLutHandler", line)

constexpr char kMagic[8] = {'K', 'O', 'V', 'L', 'U', 'T', '3', 'D'};
constexpr uint32_t kKovaRawVideoLutVersion = 1;
constexpr int kMinMesh = 3;
constexpr int kMaxMesh = 65;
// Key field plus record, 64 + 84 = 148 bytes: the size written for a look without user 3D LUT and
// the least accepted when reading one.
constexpr unsigned kRecordBlock = Kova2KovaRawVideoLutHandler::kField + VideoParameters::kSize;
// The padding of a note is at most three zero bytes.
constexpr unsigned kMaxNotePadding = 3;
constexpr unsigned kMaxNote = 1024;

// The design key of a look without user 3D LUT, as its zero-padded field.
struct VideoKeyField {
  char bytes[Kova2KovaRawVideoLutHandler::kField] = {};
  // The key must fit into the 64 bytes. What it leaves free stays zero, so the whole field can be
  // compared with memcmp.
  VideoKeyField() { std::memcpy(bytes, Kova2LookFile::kVideoParamKey, std::strlen(Kova2LookFile::kVideoParamKey)); }
};

const VideoKeyField& videoKey() {
  static const VideoKeyField field;
  return field;
}

// Three u16 values per node, padded to a whole word: a mesh of 33 needs 6 * 35937 = 215622 bytes
// and gets 215624.
uint64_t samplesBytes(int n) { return AtomBytes::roundUp4(6ull * n * n * n); }

}  // namespace

// The name, key and samples are copies, but design and note point into the buffer given to read. A
// Parsed must therefore be applied while that buffer still exists.
struct Kova2KovaRawVideoLutHandler::Parsed {
  bool userLut = false;
  std::string name;
  int target = 0;
  int n = 0;
  int fullScale = 0;
  int layout = 0;
  uint16_t feature = 0;
  std::vector<uint16_t> samples;
  bool hasDesign = false;
  std::string key;
  const uint8_t* design = nullptr;
  unsigned designLength = 0;
  float video[VideoParameters::kCount] = {};
  bool hasNote = false;
  const char* note = nullptr;
  unsigned noteLength = 0;
};

Kova2KovaRawVideoLutHandler::Kova2KovaRawVideoLutHandler(Kova2ImageCore& core)
    : Kova2MetaDataHandler(core) {
  if (core.hasUser3DLut()) lutForm(n_, fullScale_, layout_);
}

Kova2KovaRawVideoLutHandler::~Kova2KovaRawVideoLutHandler() = default;

// Without a user 3D LUT the form comes from the members: 33, 65535 and 0 at first and after reset,
// otherwise that of the last LUT read. The constructor passes the members themselves, which is why
// it calls this only when the core has a LUT.
void Kova2KovaRawVideoLutHandler::lutForm(int& n, int& fullScale, int& layout) const {
  if (!core().hasUser3DLut()) {
    n = n_;
    fullScale = fullScale_;
    layout = layout_;
    return;
  }
  int planar = 0;
  core().getUser3DLutInfo(fullScale, n, planar);
  layout = planar != 0 ? 1 : 0;
}

unsigned Kova2KovaRawVideoLutHandler::lutBlockSize() const {
  int n = 0;
  int fullScale = 0;
  int layout = 0;
  lutForm(n, fullScale, layout);
  return static_cast<unsigned>(kLutBlockHeader + samplesBytes(n));
}

// A user 3D LUT without design data gives 0, not 64: a key field is never stored alone. write
// takes the 0 as the sign to mark the block absent.
unsigned Kova2KovaRawVideoLutHandler::designBlockSize() {
  if (!core().hasUser3DLut()) return kRecordBlock;
  const unsigned length = core().getLutDesignDataSize();
  return length == 0 ? 0 : length + kField;
}

// Must agree with the layout in write, which clears and seals exactly this many bytes. With a mesh
// of 33, no user 3D LUT and no note: 192 + 215636 + 148 + 0 = 215976.
unsigned Kova2KovaRawVideoLutHandler::atomSize() {
  return static_cast<unsigned>(kHeaderSize + lutBlockSize() + designBlockSize() +
                               AtomBytes::roundUp4(core().lookFile().lookNoteLength()));
}

void Kova2KovaRawVideoLutHandler::writeVideoRecord(uint8_t* p) {
  VideoParameters record;
  const int code = core().getVideoParameters(record);
  if (code != 0) throw CicSignal(code, RAW_WHERE(231), "Error by reading the video parameters!");
  p = writeLE32(p, record.size);
  p = writeLE16(p, record.version);
  p = writeLE16(p, record.revision);
  for (float v : record.values) p = writeLE32Float(p, v);
}

void Kova2KovaRawVideoLutHandler::writeDesignBlock(void* buffer) {
  auto* p = static_cast<uint8_t*>(buffer);
  if (!core().hasUser3DLut()) {
    std::memcpy(p, videoKey().bytes, kField);
    writeVideoRecord(p + kField);
    return;
  }
  const unsigned length = core().getLutDesignDataSize();
  if (length == 0) throw CicSignal(6, RAW_WHERE(252), "No lut design data available!");
  // The field is cleared here too, because this method can be called on its own with a buffer that
  // write has not zeroed.
  std::memset(p, 0, kField);
  const unsigned keyLength = core().getLutDesignDataKeySize();
  std::memcpy(p, core().getLutDesignDataKey(), keyLength);
  std::memcpy(p + kField, core().getLutDesignData(), length);
}

void Kova2KovaRawVideoLutHandler::write(void* buffer) {
  Kova2LookFile& file = core().lookFile();
  if (file.lutFileNameLength() > kField) {
    throw CicSignal(3, RAW_WHERE(280), "Illegal value for length of the lut file name!");
  }
  int n = 0;
  int fullScale = 0;
  int layout = 0;
  lutForm(n, fullScale, layout);
  std::vector<uint16_t> samples(3ull * n * n * n);
  // Sampling comes before the first byte is stored, so a failure here leaves the caller's buffer
  // as it was.
  const int code = core().sample3DLutNode16(NodeId::kLookLut, n, samples.data(), layout, fullScale, false);
  if (code != 0) throw CicSignal(code, RAW_WHERE(300), "Error by export 3D lut!");

  const unsigned size = atomSize();
  const unsigned lutBlock = lutBlockSize();
  const unsigned designBlock = designBlockSize();
  const unsigned noteLength = file.lookNoteLength();
  const unsigned noteBlock = static_cast<unsigned>(AtomBytes::roundUp4(noteLength));
  auto* start = static_cast<uint8_t*>(buffer);
  // Clearing first supplies the zero padding of the text fields, of the samples and of the note,
  // none of which is written explicitly later.
  std::memset(start, 0, size);
  std::memcpy(start, kMagic, sizeof kMagic);
  uint8_t* p = writeLE32(start + 8, kKovaRawVideoLutVersion);
  p = writeLE32(p, 0);
  writeLE32(p, size);
  std::memcpy(start + kNameOffset, file.lutFileName(), file.lutFileNameLength());
  const DisplayColorSpace* target = core().targetColorSpace();
  // Only the part after the common prefix is stored, so the name must be no shorter than the 29
  // bytes of the prefix and its rest must fit the 64-byte field. Reading searches by the same
  // suffix.
  std::memcpy(start + kColorSpaceOffset, target->name() + kPrefixLength,
              static_cast<size_t>(target->nameLength() - kPrefixLength));

  // Block table: offset and size of the LUT, design and note blocks, with kAbsent in both places
  // for a missing block. With a mesh of 33, no user 3D LUT and no note, the LUT block is at 192
  // with 215636 bytes, the design block at 215828 with 148, and the note is absent.
  p = writeLE32(start + 164, kHeaderSize);
  p = writeLE32(p, lutBlock);
  p = writeLE32(p, designBlock != 0 ? kHeaderSize + lutBlock : kAbsent);
  p = writeLE32(p, designBlock != 0 ? designBlock : kAbsent);
  p = writeLE32(p, noteBlock != 0 ? size - noteBlock : kAbsent);
  writeLE32(p, noteBlock != 0 ? noteBlock : kAbsent);

  p = writeLE32(start + kHeaderSize, static_cast<uint32_t>(n));
  p = writeLE32(p, static_cast<uint32_t>(fullScale));
  p = writeLE16(p, file.lookFeature());
  p = writeLE16(p, static_cast<uint16_t>(layout));
  for (uint16_t v : samples) p = writeLE16(p, v);
  if (designBlock != 0) writeDesignBlock(start + kHeaderSize + lutBlock);
  std::memcpy(start + size - noteBlock, file.lookNote(), noteLength);

  // Must stay the last step: the digest covers everything from byte 36 on, so a later change to
  // those bytes would make parse reject the atom.
  LookBlockDigest::seal(start, size);
}

void Kova2KovaRawVideoLutHandler::read(const void* buffer, unsigned size) {
  Parsed parsed;
  parse(AtomBytes(buffer, size), parsed);
  apply(parsed);
}

void Kova2KovaRawVideoLutHandler::parse(const AtomBytes& whole, Parsed& out) const {
  whole.require(0, kHeaderSize);
  if (std::memcmp(whole.at(0, sizeof kMagic), kMagic, sizeof kMagic) != 0) {
    throw CicSignal(8, RAW_WHERE(340), "The magic word does not match!");
  }
  if (whole.le32(8) > kKovaRawVideoLutVersion) throw CicSignal(14, RAW_WHERE(344), "Unknown metadata version!");
  if (whole.le32(12) > 0) throw CicSignal(21, RAW_WHERE(347), "Unknown metadata reversion!");
  const uint32_t size = whole.le32(16);
  if (size < kHeaderSize) throw CicSignal(3, RAW_WHERE(351), "Illegal size of metadata buffer!");
  // From here on nothing may be read past the atom's own size.
  const AtomBytes atom(whole.at(0, size), size);

  // The digest is compared before the block table is used, so a damaged atom is reported as such
  // and not as a wrong offset or size.
  if (!LookBlockDigest::matches(atom.at(0, size), size)) {
    throw CicSignal(10, RAW_WHERE(356), "The MD5 value does not match!");
  }

  const uint32_t designOffset = atom.le32(172);
  const uint32_t designSize = atom.le32(176);
  out.hasDesign = designOffset != kAbsent;
  if (out.hasDesign) atom.require(designOffset, designSize);
  if (out.hasDesign && designSize < kField) {
    throw CicSignal(3, RAW_WHERE(372), "Illegal size of the design block!");
  }
  // The size check above guarantees the 64 bytes compared here. All of them must match, so a key
  // that merely begins like the video key still means a user 3D LUT, as does a missing design
  // block.
  out.userLut = !out.hasDesign || std::memcmp(atom.at(designOffset, kField), videoKey().bytes, kField) != 0;

  if (out.userLut) out.name = atom.text(kNameOffset, kField);
  out.target = colorSpaceBySuffix(atom.text(kColorSpaceOffset, kField), kPrefixLength);
  // The LUT block has to follow the header directly; parseLutBlock relies on this and reads its
  // fields at fixed places.
  if (atom.le32(164) != kHeaderSize) throw CicSignal(3, RAW_WHERE(381), "Illegal offset of the lut block!");
  parseLutBlock(atom, atom.le32(168), out);
  if (out.hasDesign) parseDesignBlock(atom, designOffset, designSize, out);

  const uint32_t noteOffset = atom.le32(180);
  out.hasNote = noteOffset != kAbsent;
  if (out.hasNote) {
    const uint32_t noteSize = atom.le32(184);
    out.note = reinterpret_cast<const char*>(atom.at(noteOffset, noteSize));
    // The block is the note padded with zeros to a whole word: the note
    // itself comes back with its own length.
    out.noteLength = noteSize;
    // A five-byte note is stored as eight bytes and gets its length of 5 back. The limit of three
    // steps means that eight bytes ending in six zeros also give 5, not 2.
    for (unsigned i = 0; i < kMaxNotePadding && out.noteLength > 0 && out.note[out.noteLength - 1] == 0; ++i) {
      --out.noteLength;
    }
    if (out.noteLength > kMaxNote) throw CicSignal(3, RAW_WHERE(420), "Illegal value for length of look note!");
  }
}

void Kova2KovaRawVideoLutHandler::parseLutBlock(const AtomBytes& atom, uint32_t size, Parsed& out) const {
  atom.require(kHeaderSize, size);
  if (size < kLutBlockHeader) throw CicSignal(3, RAW_WHERE(386), "Illegal size of the lut block!");
  // Without a user 3D LUT the samples are only a rendering of the video parameters, which are
  // restored instead, so the block's contents are not decoded.
  if (!out.userLut) return;
  out.n = static_cast<int32_t>(atom.le32(kHeaderSize));
  out.fullScale = static_cast<int32_t>(atom.le32(kHeaderSize + 4));
  out.feature = atom.le16(kHeaderSize + 8);
  out.layout = atom.le16(kHeaderSize + 10);
  // The signed conversion turns values from 0x80000000 up into negative ones, which fail here as
  // well. The range must be checked before n enters the size and count below; at the limit of 65
  // there are 823875 samples.
  if (out.n < kMinMesh || out.n > kMaxMesh) throw CicSignal(3, RAW_WHERE(392), "Illegal number of meshpoints!");
  if (out.fullScale < 1 || out.fullScale > 65535) {
    throw CicSignal(3, RAW_WHERE(395), "Illegal scaling factor value!");
  }
  if (out.layout > 1) throw CicSignal(3, RAW_WHERE(398), "Illegal layout of the lut!");
  // The size has to match exactly, padding included: a mesh of 17 needs 12 + 29480 = 29492 bytes.
  if (size != kLutBlockHeader + samplesBytes(out.n)) {
    throw CicSignal(3, RAW_WHERE(401), "Illegal size of the lut block!");
  }
  const unsigned count = 3u * out.n * out.n * out.n;
  out.samples.resize(count);
  const uint8_t* p = atom.at(kHeaderSize + kLutBlockHeader, 2ull * count);
  for (uint16_t& v : out.samples) p = readLE16(p, v);
}

void Kova2KovaRawVideoLutHandler::parseDesignBlock(const AtomBytes& atom, uint32_t offset,
                                                   uint32_t size, Parsed& out) const {
  if (!out.userLut) {
    if (size < kRecordBlock) throw CicSignal(3, RAW_WHERE(410), "Illegal size of the design block!");
    parseVideoRecord(atom, offset + kField, out.video);
    return;
  }
  out.key = atom.text(offset, kField);
  // Cannot wrap around, because parse has already refused a design block shorter than the key
  // field.
  out.designLength = size - kField;
  if (out.designLength > Kova2ImageCore::kMaxDesignDataLength) {
    throw CicSignal(3, RAW_WHERE(416), "Illegal value for length of lut design data!");
  }
  out.design = atom.at(offset + kField, out.designLength);
}

// The offset is that of the record itself, behind the key field: size at 0, version at 4, values
// from 8. It serves both whole atoms and single design blocks. Values that are not finite are
// refused before a caller can pass them on.
void Kova2KovaRawVideoLutHandler::parseVideoRecord(const AtomBytes& atom, unsigned offset, float values[]) {
  if (atom.le16(offset + 4) > VideoParameters::kVersion) {
    throw CicSignal(14, RAW_WHERE(430), "Unknown video parameter metadata version!");
  }
  if (atom.le32(offset) != VideoParameters::kSize) {
    throw CicSignal(3, RAW_WHERE(433), "Illegal size of video parameter  metadata buffer!");
  }
  const uint8_t* p = atom.at(offset + 8, 4ull * VideoParameters::kCount);
  for (int i = 0; i < VideoParameters::kCount; ++i) p = readLE32Float(p, values[i]);
  requireFiniteValues(values, VideoParameters::kCount);
}

void Kova2KovaRawVideoLutHandler::apply(const Parsed& parsed) {
  Kova2LookFile& file = core().lookFile();
  if (parsed.userLut) file.setLutFileName(parsed.name.data(), static_cast<unsigned>(parsed.name.size()));
  file.setTargetColorSpace(parsed.target);
  if (parsed.userLut) {
    file.setLookFeature(parsed.feature);
    // The new table is built beside lut_, so if the core refuses it, lut_ still holds the previous
    // one.
    std::vector<uint16_t> table(parsed.samples);
    const int code = core().setUser3DLut(NodeId::kLookLut, parsed.n, table.data(), parsed.layout,
                                         parsed.fullScale);
    if (code != 0) throw CicSignal(code, RAW_WHERE(470), "Error by setting the user 3D lut!");
    // The core borrows the new table now; the previous one can go.
    lut_.swap(table);
    n_ = parsed.n;
    fullScale_ = parsed.fullScale;
    layout_ = parsed.layout;
  }
  if (parsed.hasDesign && parsed.userLut) {
    applyDesignData(parsed.key.c_str(), parsed.design, parsed.designLength);
  } else if (parsed.hasDesign) {
    setParameters(VideoParameters::kIds.data(), parsed.video, VideoParameters::kCount);
  }
  if (parsed.hasNote) file.setLookNote(parsed.note, parsed.noteLength);
}

// The data is copied because it points into the caller's buffer. Swapping vectors moves no
// elements, so the address given to the core stays valid in design_ until that is replaced or
// cleared.
void Kova2KovaRawVideoLutHandler::applyDesignData(const char* key, const uint8_t* data, unsigned length) {
  std::vector<uint8_t> copy(data, data + length);
  core().setLutDesignDataKey(key, static_cast<unsigned>(strnlen(key, kField)));
  core().setLutDesignData(copy.data(), length);
  design_.swap(copy);
}

void Kova2KovaRawVideoLutHandler::reset() {
  n_ = 33;
  fullScale_ = 65535;
  layout_ = 0;
  Kova2LookFile& file = core().lookFile();
  file.setTargetColorSpace(ColorSpaceIndex::kRec1886);
  // The core borrows lut_, so its LUT is cleared before the table is emptied below.
  core().clearUser3DLut(NodeId::kLookLut);
  file.reset();
  lut_.clear();
  design_.clear();
  resetParameters(VideoParameters::kIds.data(), VideoParameters::kCount);
}

// Looks at the colour space field alone; the magic, version and digest are left to read.
int Kova2KovaRawVideoLutHandler::targetColorSpaceIndex(const void* buffer, unsigned size) const {
  return colorSpaceBySuffix(AtomBytes(buffer, size).text(kColorSpaceOffset, kField), kPrefixLength);
}

// Tells the two kinds of block apart by the same key comparison as parse, but applies the result
// at once. A block alone has no digest, so only its sizes, version and values are checked.
void Kova2KovaRawVideoLutHandler::setDesignBlock(const void* data, unsigned length) {
  if (length == 0) return;
  const AtomBytes block(data, length);
  if (length < kField) throw CicSignal(3, RAW_WHERE(520), "Illegal size of the design block!");
  if (std::memcmp(block.at(0, kField), videoKey().bytes, kField) == 0) {
    float values[VideoParameters::kCount];
    parseVideoRecord(block, kField, values);
    setParameters(VideoParameters::kIds.data(), values, VideoParameters::kCount);
    return;
  }
  if (length - kField > Kova2ImageCore::kMaxDesignDataLength) {
    throw CicSignal(3, RAW_WHERE(530), "Illegal value for length of lut design data!");
  }
  const std::string key = block.text(0, kField);
  applyDesignData(key.c_str(), block.at(kField, length - kField), length - kField);
}

}  // namespace CameraImageCore
