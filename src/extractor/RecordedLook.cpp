#include <cstring>
#include <memory>
#include <vector>

#include "clips/containers/LookBlockSeal.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/reader/ClipInfo.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "extractor/CameraMxfFrameLoop.h"
#include "extractor/CdlParameters.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenedMxfClip.h"
#include "extractor/RecordedLook.h"
#include "metadata/KovaFileHeaderV3.h"

namespace {

constexpr uint32_t kMxfLookNotSet = 0xFFFFFFFFu;
constexpr const char* kLutAtomKey = "com.kova.kovaraw.lut3d";

// The look block's head, and its table of parts: the offset and size of the
// LUT, of the video-parameter item and of the design data.
constexpr uint32_t kBlockHeadSize = 192;
constexpr int kLutFileNameAt = 36;
constexpr int kColorSpaceAt = 100;
constexpr int kNameField = 64;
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
  return std::string(text, strnlen(text, kNameField));
}

// One entry of the block's table. Both come from the clip, so a part is
// checked against the block before anything of it is read.
struct BlockPart {
  uint32_t offset;
  uint32_t size;

  BlockPart(const uint8_t* block, int tableAt) : offset(word(block + tableAt)), size(word(block + tableAt + 4)) {}
  bool set() const { return offset != kMxfLookNotSet && size != kMxfLookNotSet; }
  bool inside(uint32_t blockSize) const { return uint64_t{offset} + size <= blockSize; }
};

// The block's own size word and its digest, which the core checks before it
// takes the block.
constexpr int kDeclaredSizeAt = 16;

// Whether the block is intact as the clip holds it: only such a block is
// sealed again after a rewrite, so a damaged one stays refused.
bool sealIntact(const uint8_t* block, uint32_t size) {
  return word(block + kDeclaredSizeAt) == size && KovaFileIO::lookBlockSealMatches(block, size);
}

void resealBlock(std::vector<uint8_t>& block) {
  putBlockWord(block, kDeclaredSizeAt, static_cast<uint32_t>(block.size()));
  KovaFileIO::sealLookBlock(block.data(), block.size());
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
  const uint32_t table[6] = {kBlockHeadSize, lut.size,       kBlockHeadSize + lut.size,
                             designBlock,    kMxfLookNotSet, kMxfLookNotSet};
  std::memcpy(out.data() + kLutPartAt, table, sizeof table);
  if (sealed)
    resealBlock(out);
  else
    putBlockWord(out, kDeclaredSizeAt, static_cast<uint32_t>(out.size()));
  return true;
}

}  // namespace

void RecordedLook::readLookFromMxf(const std::string& path, CameraImageCore::Kova2ImageCore& core) {
  OpenedMxfClip clip(path, &extractor);
  KovaMxfUtil& camera = clip.util();
  CameraMxfFrameLoop frames(extractor, camera);
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  frames.run([&](uint32_t i) { camera.readFrameHeader(i, header.bytes); });

  uint8_t* data = nullptr;
  uint64_t dataSize = 0;
  camera.readLookData(0, header.bytes, &data, &dataSize);
  const std::unique_ptr<uint8_t[]> lookData(data);
  applyRecordedLook(header, lookData.get(), dataSize, core);
}

bool RecordedLook::applyRecordedLook(const KovaRawMeta::KovaFileHeaderV3& header, const uint8_t* data,
                                     uint64_t dataSize, CameraImageCore::Kova2ImageCore& core) {
  const uint32_t blockOffset = header.u32(KovaRawMeta::HeaderField::kLookLutOffset);
  const uint32_t blockSize = header.u32(KovaRawMeta::HeaderField::kLookLutSize);
  if (blockOffset == kMxfLookNotSet || blockSize == kMxfLookNotSet) {
    extractor.reportMessage(4, "KLF2 - No Look found\n");
    return false;
  }
  const bool handed = applyLookBlock(data, dataSize, blockOffset, blockSize, core);
  for (const auto& [id, offset] : CdlParameters::kHeaderOffsets)
    core.setParameter(id, static_cast<double>(header.f32(offset)));
  if (core.hasUser3DLut()) extractor.reportMessage(2, "KLF2 - CIC has User 3D Lut\n");
  return handed;
}

// The block stands alone here, so the header places it at 0.
bool RecordedLook::applyRecordedLook(const Clips::ClipInfo& info, CameraImageCore::Kova2ImageCore& core) {
  KovaRawMeta::KovaFileHeaderV3 header = info.cameraHeader;
  const std::vector<uint8_t>& block = info.recordedLookBlock;
  header.setU32(KovaRawMeta::HeaderField::kLookLutOffset, block.empty() ? kMxfLookNotSet : 0);
  header.setU32(KovaRawMeta::HeaderField::kLookLutSize, static_cast<uint32_t>(block.size()));
  return applyRecordedLook(header, block.data(), block.size(), core);
}

// Hands the look block to the core. Offsets and sizes come from the clip, so
// a block that does not lie inside the look data, is shorter than its head
// or whose video item does not fit is refused.
bool RecordedLook::applyLookBlock(const uint8_t* data, uint64_t dataSize, uint32_t offset, uint32_t size,
                                  CameraImageCore::Kova2ImageCore& core) {
  std::vector<uint8_t> block;
  const bool inside = data != nullptr && uint64_t{offset} + size <= dataSize && size >= kBlockHeadSize;
  VideoItem item = VideoItem::Outside;
  if (inside && placesDesignData(data + offset)) {
    item = relayDesignLook(data + offset, size, block) ? VideoItem::Absent : VideoItem::Outside;
  } else if (inside) {
    item = versionVideoItem(data + offset, size, block);
  }
  if (item == VideoItem::Outside) {
    extractor.reportMessage(4, "KLF2 - invalid look block\n");
    return false;
  }
  // An item without values (its key area alone) is left for the core to judge.
  if (item == VideoItem::TooSmall) extractor.reportMessage(4, "KLF2 - video parameter item without values\n");
  if (std::memcmp(block.data(), "KOVLUT3D", 8) != 0) extractor.reportMessage(4, "KLF2 - Invalid MAGIC number\n");
  extractor.reportMessage(2, "KLF2 - ColorSpace: " + fieldText(block.data() + kColorSpaceAt) + "\n");
  extractor.reportMessage(2, "KLF2 - Custom 3D LutFileName: " + fieldText(block.data() + kLutFileNameAt) + "\n");
  const int code = core.setMetaDataAtom(kLutAtomKey, block.data(), static_cast<unsigned>(block.size()));
  if (code != 0)
    extractor.reportMessage(4, std::string("Setting CIC key ") + kLutAtomKey + " " + std::to_string(code) + ".\n");
  return true;
}
