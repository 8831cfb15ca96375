#include "clips/containers/ClipLookBlock.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "clips/mxf/kovamxf.h"
#include "metadata/MetaDataEntry.h"
#include "metadata/VideoLookParameters.h"

namespace KovaFileIO {
namespace {

constexpr uint32_t kHeadSize = 192;
constexpr uint32_t kDescriptorSize = 192;
constexpr uint32_t kVideoSectionSize = 140;
constexpr uint32_t kEmptyVideoSectionSize = 64;
constexpr uint32_t kVideoParameterCount = 19;
constexpr uint32_t kNameField = 64;
// Fields of the look-file information item.
constexpr uint32_t kLookNameLengthAt = 8, kDesignSizeAt = 74, kDesignAt = 76;
constexpr char kVideoKey[] = "com.kova.lmr.video_param";

void putWord(std::vector<uint8_t>& block, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) block[at + i] = uint8_t(value >> (8 * i));
}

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

bool findLut(kovamxf_file_t* file, LutItem& lut) {
  for (int32_t index : {2, 0})
    if (kovamxf_get_clip_lut(file, index, &lut.record, lut.descriptor.data()) == 0) return true;
  return false;
}

// The library hands the item over in host order, so the offset of the
// samples follows from its host-order name length.
uint32_t sampleOffset(const uint8_t* record) { return (uint32_t(hostWord16(record + 26)) + 31) & ~3u; }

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

uint32_t writeVideoSection(std::vector<uint8_t>& block, uint32_t at, const uint32_t* values) {
  if (!values) return kEmptyVideoSectionSize;
  std::memcpy(block.data() + at, kVideoKey, sizeof kVideoKey);
  for (uint32_t i = 0; i < kVideoParameterCount; ++i) putWord(block, at + 64 + 4 * i, values[i]);
  return kVideoSectionSize;
}

void writeDigest(std::vector<uint8_t>& block) {
  kovamxf_md5_context_t context;
  kovamxf_md5_init(&context);
  kovamxf_md5_update(&context, block.data() + 36, block.size() - 36);
  kovamxf_md5_final(&context, block.data() + 20);
}

}  // namespace

std::vector<uint8_t> buildLookBlock(kovamxf_file_t* file, std::vector<MetaDataEntry>* items) {
  LutItem lut;
  if (!findLut(file, lut)) return {};
  const uint8_t* look = nullptr;
  if (kovamxf_get_clip_look_information(file, &look) != 0) look = nullptr;
  const uint32_t* values = nullptr;
  if (kovamxf_get_clip_video_params(file, &values) != 0) values = nullptr;

  uint32_t design = look ? hostWord16(look + kDesignSizeAt) : 0;
  uint32_t lutSize = lutSectionSize(hostWord16(lut.record + 24));
  uint32_t lutAt = kHeadSize + design;
  uint32_t videoAt = lutAt + lutSize;
  uint32_t videoSize = values ? kVideoSectionSize : kEmptyVideoSectionSize;
  std::vector<uint8_t> block(size_t(videoAt) + videoSize, 0);

  std::memcpy(block.data(), lut.descriptor.data(), 16);
  std::memset(block.data() + 180, 0xff, 8);
  std::memcpy(block.data() + 100, lut.descriptor.data() + 100, kNameField);
  block[100 + kNameField - 1] = 0;
  if (design) {
    putWord(block, 180, kHeadSize);
    putWord(block, 184, design);
    std::memcpy(block.data() + kHeadSize, look + kDesignAt, design);
  }
  uint32_t nameLength = look ? std::min<uint32_t>(hostWord16(look + kLookNameLengthAt) + 1u, kNameField) : kNameField;
  std::memcpy(block.data() + 36, lut.descriptor.data() + 36, nameLength);
  block[36 + nameLength - 1] = 0;

  putWord(block, 164, lutAt);
  putWord(block, 168, lutSize);
  writeLutSection(block, lutAt, lut.record);
  putWord(block, 172, videoAt);
  putWord(block, 176, writeVideoSection(block, videoAt, values));
  putWord(block, 16, uint32_t(block.size()));
  writeDigest(block);

  if (items) {
    auto record = videoLookRecord(values);
    KovaRawMeta::videoLookParametersToEntries(record.data(), *items, false);
    KovaRawMeta::lutFileNameToEntries(block.data(), *items, false);
  }
  return block;
}

}  // namespace KovaFileIO
