/*
 * Assembles a clip's look block from items fetched through the kovamxf library. Both builders need
 * a LUT and return an empty block without one; the look information and video parameters are
 * optional. They collect what they find in a LookSources, setting its design and name lengths by
 * different rules. The shared assemble then lays out head, design data, LUT section and video
 * section, and seals the result. Items are read in host order, while the block is written in
 * little-endian order.
 */
#include "clips/containers/ClipLookBlock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "base/ByteOrder.h"
#include "clips/containers/LookBlockSeal.h"
#include "clips/mxf/kovamxf.h"
#include "metadata/MetaDataEntry.h"
#include "metadata/VideoLookParameters.h"

namespace KovaFileIO {
namespace {

constexpr uint32_t kHeadSize = 192;
constexpr uint32_t kDescriptorSize = 192;
// A 64-byte key field and 19 four-byte values: 64 + 76 = 140. Without values only the key field
// remains, filled with zeros.
constexpr uint32_t kVideoSectionSize = 140;
constexpr uint32_t kEmptyVideoSectionSize = 64;
constexpr uint32_t kVideoParameterCount = 19;
constexpr uint32_t kNameField = 64;
// Fields of the look-file information item.
constexpr uint32_t kLookNameLengthAt = 8, kDesignSizeAt = 74, kDesignAt = 76;
constexpr char kVideoKey[] = "com.kova.lmr.video_param";

void putWord(std::vector<uint8_t>& block, size_t at, uint32_t value) { Kova::storeLittle32(&block[at], value); }

// Copying the bytes allows any alignment, which a cast pointer would not.
uint16_t hostWord16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

uint32_t hostWord32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

struct LutItem {
  const uint8_t* record = nullptr;
  std::array<uint8_t, kDescriptorSize> descriptor{};
};

// Whether item 2 or item 0 was found, and the code of the last lookup.
std::pair<bool, int32_t> findLut(kovamxf_file_t* file, LutItem& lut) {
  int32_t code = 0;
  for (int32_t index : {2, 0}) {
    code = kovamxf_get_clip_lut(file, index, &lut.record, lut.descriptor.data());
    if (code == 0) return {true, 0};
  }
  return {false, code};
}

// The library hands the item over in host order, so the offset of the
// samples follows from its host-order name length.
uint32_t sampleOffset(const uint8_t* record) { return (uint32_t(hostWord16(record + 26)) + 31) & ~3u; }

// Twelve bytes of section head, then three 16-bit samples per grid point, rounded up to a multiple
// of four. For n = 33 the samples take 35937 * 6 = 215622 bytes, rounded to 215624, so the section
// has 215636.
uint32_t lutSectionSize(uint32_t n) {
  uint64_t bytes = uint64_t(n) * n * n * 3 * 2;
  return uint32_t(12 + ((bytes + 3) & ~uint64_t(3)));
}

void writeLutSection(std::vector<uint8_t>& block, uint32_t at, const uint8_t* record) {
  uint32_t n = hostWord16(record + 24);
  putWord(block, at, n);
  putWord(block, at + 4, hostWord32(record + 12));
  putWord(block, at + 8, 0);
  const uint8_t* samples = record + sampleOffset(record);
  uint64_t count = uint64_t(n) * n * n * 3;
  uint8_t* out = block.data() + at + 12;
  for (uint64_t i = 0; i < count; ++i) {
    uint16_t sample = hostWord16(samples + 2 * i);
    // Storing the low byte first gives little-endian samples on any host.
    out[2 * i] = uint8_t(sample);
    out[2 * i + 1] = uint8_t(sample >> 8);
  }
}

// The video look record the row builder reads: size 84, version 1, the 19
// values; all zero when the clip has no video parameters.
std::array<uint8_t, KovaRawMeta::kVideoLookBlockSize> videoLookRecord(const uint32_t* values) {
  std::array<uint8_t, KovaRawMeta::kVideoLookBlockSize> record{};
  if (!values) return record;
  uint32_t size = KovaRawMeta::kVideoLookBlockSize, version = 1;
  std::memcpy(record.data(), &size, 4);
  std::memcpy(record.data() + 4, &version, 4);
  std::memcpy(record.data() + 8, values, 4 * kVideoParameterCount);
  return record;
}

// Returns the section's size for the head. Without values nothing is written, since assemble has
// already zeroed the block.
uint32_t writeVideoSection(std::vector<uint8_t>& block, uint32_t at, const uint32_t* values) {
  if (!values) return kEmptyVideoSectionSize;
  std::memcpy(block.data() + at, kVideoKey, sizeof kVideoKey);
  for (uint32_t i = 0; i < kVideoParameterCount; ++i) putWord(block, at + 64 + 4 * i, values[i]);
  return kVideoSectionSize;
}

// What the block is made of: the LUT item, and the look-file information
// and video parameters when the clip has them.
struct LookSources {
  LutItem lut;
  const uint8_t* look = nullptr;
  const uint32_t* values = nullptr;
  uint32_t design = 0;
  // Counts the terminating zero and must stay between 1 and 64, because assemble writes a zero at
  // index nameLength - 1.
  uint32_t nameLength = kNameField;
};

// Each part starts where the one before it ends. With n = 33, no design data and video parameters
// present, the LUT section starts at 192 and the video section at 192 + 215636 = 215828, for a
// block of 215968 bytes.
std::vector<uint8_t> assemble(const LookSources& from) {
  uint32_t lutSize = lutSectionSize(hostWord16(from.lut.record + 24));
  uint32_t lutAt = kHeadSize + from.design;
  uint32_t videoAt = lutAt + lutSize;
  uint32_t videoSize = from.values ? kVideoSectionSize : kEmptyVideoSectionSize;
  std::vector<uint8_t> block(size_t(videoAt) + videoSize, 0);

  const uint8_t* descriptor = from.lut.descriptor.data();
  std::memcpy(block.data(), descriptor, 16);
  // All ones in the design offset and size mean no design data; both words are overwritten below
  // when there is some.
  std::memset(block.data() + 180, 0xff, 8);
  std::memcpy(block.data() + 100, descriptor + 100, kNameField);
  block[100 + kNameField - 1] = 0;
  // A nonzero design size implies that look is set, as both builders read the size through that
  // pointer.
  if (from.design) {
    putWord(block, 180, kHeadSize);
    putWord(block, 184, from.design);
    std::memcpy(block.data() + kHeadSize, from.look + kDesignAt, from.design);
  }
  // At most 64 bytes from 36 on, so the longest name ends just before the field at 100.
  std::memcpy(block.data() + 36, descriptor + 36, from.nameLength);
  block[36 + from.nameLength - 1] = 0;

  putWord(block, 164, lutAt);
  putWord(block, 168, lutSize);
  writeLutSection(block, lutAt, from.lut.record);
  putWord(block, 172, videoAt);
  putWord(block, 176, writeVideoSection(block, videoAt, from.values));
  putWord(block, 16, uint32_t(block.size()));
  // Must follow the writes above: the seal covers the offsets, sizes and sections from byte 36 on.
  sealLookBlock(block.data(), block.size());
  return block;
}

}  // namespace

std::vector<uint8_t> buildLookBlock(kovamxf_file_t* file, std::vector<MetaDataEntry>* items) {
  LookSources from;
  // Without a LUT, items gets no rows either, even if the clip has video parameters.
  if (!findLut(file, from.lut).first) return {};
  if (kovamxf_get_clip_look_information(file, &from.look) != 0) from.look = nullptr;
  if (kovamxf_get_clip_video_params(file, &from.values) != 0) from.values = nullptr;
  if (from.look) {
    from.design = hostWord16(from.look + kDesignSizeAt);
    // One more byte makes room for the zero: a stated length of 10 copies 11 bytes, and one of 80
    // is capped at 64.
    from.nameLength = std::min<uint32_t>(hostWord16(from.look + kLookNameLengthAt) + 1u, kNameField);
  }
  std::vector<uint8_t> block = assemble(from);
  if (items) {
    auto record = videoLookRecord(from.values);
    KovaRawMeta::videoLookParametersToEntries(record.data(), *items, false);
    KovaRawMeta::lutFileNameToEntries(block.data(), *items, false);
  }
  return block;
}

ImportLookBlock buildImportLookBlock(kovamxf_file_t* file) {
  ImportLookBlock result;
  LookSources from;
  const auto [found, lutCode] = findLut(file, from.lut);
  result.lutCode = lutCode;
  if (!found) return result;
  if (kovamxf_get_clip_look_information(file, &from.look) != 0) from.look = nullptr;
  result.videoCode = kovamxf_get_clip_video_params(file, &from.values);
  if (result.videoCode != 0) from.values = nullptr;
  // The design data counts only when the descriptor states a size for it.
  const uint32_t statedDesign = hostWord32(from.lut.descriptor.data() + 184);
  if (from.look && statedDesign != 0 && statedDesign != 0xFFFFFFFFu)
    from.design = hostWord16(from.look + kDesignSizeAt);
  // The descriptor's own name field, which the library ends within 64 bytes.
  const uint8_t* name = from.lut.descriptor.data() + 36;
  // The search covers 63 bytes. A five-character name gives 6, and a field with no zero in that
  // range gives 63 + 1 = 64.
  from.nameLength = uint32_t(std::find(name, name + kNameField - 1, 0) - name) + 1;
  result.block = assemble(from);
  return result;
}

}  // namespace KovaFileIO
