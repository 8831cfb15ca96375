#include "colorcore/atoms/cicRecordedLookImport.h"

#include <cstring>
#include <vector>

#include "base/ByteOrder.h"
#include "base/LookBlockDigest.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"

namespace CameraImageCore {

namespace {

constexpr uint32_t kPartNotSet = RecordedLookImport::kNotSet;
constexpr const char* kLutAtomKey = "com.kova.kovaraw.lut3d";

// The look block's head, and its table of parts: the offset and size of the
// LUT, of the video-parameter item and of the design data.
constexpr uint32_t kBlockHeadSize = 192;
constexpr int kLutFileNameAt = 36;
constexpr int kColorSpaceAt = 100;
constexpr int kBlockNameField = 64;
constexpr int kLutPartAt = 164;
constexpr int kVideoItemPartAt = 172;
constexpr int kDesignPartAt = 180;
// The item gains an 8-byte version prefix (its size and version 1) after its
// 64-byte key area, which pushes its values 8 bytes on.
constexpr uint32_t kVideoItemKeyArea = 64;
constexpr uint32_t kVideoItemSize = 84;
constexpr uint32_t kVideoItemGrowth = 8;

uint32_t word(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

void putBlockWord(std::vector<uint8_t>& block, int at, uint32_t value) { std::memcpy(block.data() + at, &value, 4); }

std::string fieldText(const uint8_t* at) {
  const auto* text = reinterpret_cast<const char*>(at);
  return std::string(text, strnlen(text, kBlockNameField));
}

// One entry of the block's table. Both come from the clip, so a part is
// checked against the block before anything of it is read.
struct BlockPart {
  uint32_t offset;
  uint32_t size;

  BlockPart(const uint8_t* block, int tableAt) : offset(word(block + tableAt)), size(word(block + tableAt + 4)) {}
  bool set() const { return offset != kPartNotSet && size != kPartNotSet; }
  bool inside(uint32_t blockSize) const { return uint64_t{offset} + size <= blockSize; }
};

// The block's own size word and its digest, which the core checks before it
// takes the block.
constexpr int kDeclaredSizeAt = 16;

// Whether the block is intact as the clip holds it: only such a block is
// sealed again after a rewrite, so a damaged one stays refused.
bool sealIntact(const uint8_t* block, uint32_t size) {
  return word(block + kDeclaredSizeAt) == size && LookBlockDigest::matches(block, size);
}

void resealBlock(std::vector<uint8_t>& block) {
  putBlockWord(block, kDeclaredSizeAt, static_cast<uint32_t>(block.size()));
  LookBlockDigest::seal(block.data(), block.size());
}

enum class VideoItem { Absent, Versioned, TooSmall, Outside };

// Puts the version prefix (the item's size and version 1) in front of the
// video-parameter values, in a copy 8 bytes longer than the block so that
// the grown item always fits. The item's size, and for an intact block its
// size word and digest, are renewed with it, or the core would refuse it; a
// damaged block keeps the digest that gives it away.
VideoItem versionVideoItem(const uint8_t* block, uint32_t size, std::vector<uint8_t>& out) {
  out.assign(block, block + size);
  const BlockPart item(block, kVideoItemPartAt);
  if (!item.set()) return VideoItem::Absent;
  if (!item.inside(size)) return VideoItem::Outside;
  if (item.size < kVideoItemSize) return VideoItem::TooSmall;
  if (uint64_t{item.offset} + kVideoItemKeyArea + kVideoItemSize > uint64_t{size} + kVideoItemGrowth)
    return VideoItem::Outside;
  uint8_t values[kVideoItemSize];
  std::memcpy(values, block + item.offset + item.size - kVideoItemSize, kVideoItemSize);
  const uint32_t prefix[2] = {kVideoItemSize, 1};
  std::memcpy(values, prefix, sizeof prefix);
  out.resize(uint64_t{size} + kVideoItemGrowth, 0);
  std::memcpy(out.data() + item.offset + kVideoItemKeyArea, values, kVideoItemSize);
  putBlockWord(out, kVideoItemPartAt + 4, item.size + kVideoItemGrowth);
  if (sealIntact(block, size)) resealBlock(out);
  return VideoItem::Versioned;
}

// The clip's block places the look's design data at 192 (its part in the
// table at 180) and the LUT after it; the core takes the LUT at 192 and
// reads 180 as the note. Such a look is one with a user 3D LUT, so the
// block is laid out again as the core's: LUT at 192, then the design data
// behind an empty key, no note. The video item has no part in such a look.
constexpr uint32_t kDesignKeyArea = 64;

bool placesDesignData(const uint8_t* block) { return BlockPart(block, kDesignPartAt).set(); }

// False when the LUT or the design data lie outside the block. A block whose
// digest did not match keeps its old one, which the core then refuses.
bool relayDesignLook(const uint8_t* block, uint32_t size, std::vector<uint8_t>& out) {
  const BlockPart lut(block, kLutPartAt);
  const BlockPart design(block, kDesignPartAt);
  if (!lut.inside(size) || !design.inside(size)) return false;
  const bool sealed = sealIntact(block, size);
  const uint32_t designBlock = kDesignKeyArea + design.size;
  out.assign(uint64_t{kBlockHeadSize} + lut.size + designBlock, 0);
  std::memcpy(out.data(), block, kBlockHeadSize);
  std::memcpy(out.data() + kBlockHeadSize, block + lut.offset, lut.size);
  std::memcpy(out.data() + kBlockHeadSize + lut.size + kDesignKeyArea, block + design.offset, design.size);
  const uint32_t table[6] = {kBlockHeadSize, lut.size,    kBlockHeadSize + lut.size,
                             designBlock,    kPartNotSet, kPartNotSet};
  std::memcpy(out.data() + kLutPartAt, table, sizeof table);
  if (sealed)
    resealBlock(out);
  else
    putBlockWord(out, kDeclaredSizeAt, static_cast<uint32_t>(out.size()));
  return true;
}

}  // namespace

namespace Id = ParameterId;

const std::pair<int, int> RecordedLookImport::kHeaderCdlOffsets[10] = {
    {Id::kCdlOffsetRed, 268},  {Id::kCdlOffsetGreen, 272}, {Id::kCdlOffsetBlue, 276}, {Id::kCdlSlopeRed, 256},
    {Id::kCdlSlopeGreen, 260}, {Id::kCdlSlopeBlue, 264},   {Id::kCdlPowerRed, 280},   {Id::kCdlPowerGreen, 284},
    {Id::kCdlPowerBlue, 288},  {Id::kCdlSaturation, 252},
};

RecordedLookImport::RecordedLookImport(Report report) : mReport(std::move(report)) {}

void RecordedLookImport::report(int level, const std::string& text) const {
  if (mReport) mReport(level, text);
}

bool RecordedLookImport::apply(const uint8_t* header, uint32_t blockOffset, uint32_t blockSize, const uint8_t* data,
                               uint64_t dataSize, Kova2ImageCore& core) const {
  if (blockOffset == kNotSet || blockSize == kNotSet) {
    report(4, "KLF2 - No Look found\n");
    return false;
  }
  const bool handed = applyLookBlock(data, dataSize, blockOffset, blockSize, core);
  // A value the core refuses (out of its range, not a number) is its
  // default: the look stays the clip's whole, never partly the one before.
  for (const auto& [id, offset] : kHeaderCdlOffsets) {
    if (core.setParameter(id, static_cast<double>(Kova::loadLittleFloat(header + offset))) != 0)
      core.resetParameter(id);
  }
  if (core.hasUser3DLut()) report(2, "KLF2 - CIC has User 3D Lut\n");
  return handed;
}

// Hands the look block to the core. Offsets and sizes come from the clip, so
// a block that does not lie inside the look data, is shorter than its head
// or whose video item does not fit is refused.
bool RecordedLookImport::applyLookBlock(const uint8_t* data, uint64_t dataSize, uint32_t offset, uint32_t size,
                                        Kova2ImageCore& core) const {
  std::vector<uint8_t> block;
  const bool inside = data != nullptr && uint64_t{offset} + size <= dataSize && size >= kBlockHeadSize;
  VideoItem item = VideoItem::Outside;
  if (inside && placesDesignData(data + offset)) {
    item = relayDesignLook(data + offset, size, block) ? VideoItem::Absent : VideoItem::Outside;
  } else if (inside) {
    item = versionVideoItem(data + offset, size, block);
  }
  if (item == VideoItem::Outside) {
    report(4, "KLF2 - invalid look block\n");
    return false;
  }
  // An item without values (its key area alone) is left for the core to judge.
  if (item == VideoItem::TooSmall) report(4, "KLF2 - video parameter item without values\n");
  if (std::memcmp(block.data(), "KOVLUT3D", 8) != 0) report(4, "KLF2 - Invalid MAGIC number\n");
  report(2, "KLF2 - ColorSpace: " + fieldText(block.data() + kColorSpaceAt) + "\n");
  report(2, "KLF2 - Custom 3D LutFileName: " + fieldText(block.data() + kLutFileNameAt) + "\n");
  const int code = core.setMetaDataAtom(kLutAtomKey, block.data(), static_cast<unsigned>(block.size()));
  if (code != 0) report(4, std::string("Setting CIC key ") + kLutAtomKey + " " + std::to_string(code) + ".\n");
  return true;
}

}  // namespace CameraImageCore
