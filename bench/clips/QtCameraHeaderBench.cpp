// A QuickTime frame's camera header and metadata groups from its static keys
// and dynamic record: the first frame's full build (header alone, header and
// groups, with and without key attributes), the per-frame steps the later
// frames of a clip take, and a plain copy of the 4096 bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "clips/qtmeta/QtCameraHeader.h"
#include "clips/qtmeta/QtHeaderSource.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderConstants.h"
#include "metadata/HeaderSections.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace QtCameraHeaderBenchCases {

namespace {

// Times building a camera header and its groups from a fixed set of static keys and one synthetic
// dynamic record. Clip holds these inputs and the source made from them, and the builder
// benchmarks each wrap that source in a QtCameraHeader. Order matters: buildHeaderGroups is given
// the header that buildCameraHeader has just filled, and the later-frame benchmark does one full
// build before its loop. be() writes the big-endian fields of the binary keys, so be(0x8001, 2)
// gives the bytes 80 01.
std::string be(uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
  return out;
}

// A KORIN clip's keys as a camera writes them, blocks included.
QtHeaderSource::KeyMap cameraKeys() {
  QtHeaderSource::KeyMap keys = {
      {"com.kova.camera.CameraModel", "KOVA KORIN"},
      {"com.kova.camera.ReelName", "A001"},
      {"com.kova.camera.SceneName", "12"},
      {"com.kova.camera.TakeName", "3"},
      {"com.kova.camera.ProductionInfoLocation", "Studio 5"},
      {"com.kova.camera.ProductionInfoOperator", "Operator"},
      {"com.kova.camera.CameraClipName", "A001C003_200101_R1AB.mov"},
      {"com.kova.camera.SensorFps", "25000"},
      {"com.kova.camera.ShutterAngle", "1800"},
      {"com.kova.camera.ProjectFps", "25000"},
      {"com.kova.camera.UserDate", "20200101"},
      {"com.kova.camera.UserTime", "09h41m07s"},
      {"com.kova.camera.WhiteBalanceKelvin", "5600"},
      {"com.kova.camera.ExposureIndexAsa", "800"},
      {"com.kova.camera.PixelAspectRatio", "1"},
      {"com.kova.camera.look.name", "Day.kvl"},
      {"com.kova.camera.look.user_lut", "0"},
      {"com.kova.camera.LensType", "Zoom 24-290"},
      {"com.kova.camera.UnitPreference", "METRIC"},
      {"com.kova.camera.FramelineRect1A.Left", "16"},
      {"com.kova.camera.FramelineRect1A.Width", "4416"},
      {"com.kova.camera.ImageDenoising", "1"},
  };
  std::string video = be(2, 2) + be(0x8001, 2);
  for (int i = 0; i < 19; ++i) video += be(0x3F800000, 4);
  // The length field counts its own four bytes: video is 2 + 2 + 19 * 4 = 80 bytes, so the field
  // holds 84, the size of the whole value.
  keys["com.kova.camera.look.video_param_v2"] = be(static_cast<uint32_t>(video.size() + 4), 4) + video;
  keys["com.apple.proapps.color.asc-cdl"] = std::string(4, '\0') + std::string(40, '\x3F');
  // The two-byte 36 is the length of the name that follows it and must change with that name; the
  // value is 26 + 2 + 36 = 64 bytes. Building the zeros with a count keeps them in the string,
  // where a plain literal would stop at the first one.
  keys["com.kova.camera.look.lut3d_with_cdl"] =
      std::string(26, '\0') + be(36, 2) + "com.apple.proapps.colorspace.rec1886";
  keys["com.kova.camera.audio.Configuration"] = std::string(102, '\1');
  return keys;
}

// Member order matters here: source is initialised from keys, timecodes and the address of owner,
// so those have to be declared, and thereby built, before it.
struct Clip {
  QtHeaderSource::KeyMap keys = cameraKeys();
  std::vector<std::string> timecodes{"10:00:00:00"};
  MetaDataInterface owner;
  QtHeaderSource source{keys, KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default), timecodes,
                        &owner};
  DynamicMetadataRecord record;

  explicit Clip(bool extended) {
    source.korinOrVestaTiko = source.recentCameraModel = source.useDynamicMetadata = true;
    source.extendedMetadata = extended;
    source.dynamicMetadataVersion = 1;
    // Gives each word its own value in host byte order: 268 at offset 0, then 1004 at offset 4,
    // 1008 at offset 8 and so on. Every turn copies four bytes, so kSize has to be a multiple of 4
    // for the last copy to stay inside the record.
    for (int offset = 0; offset < DynamicMetadataRecord::kSize; offset += 4) {
      const uint32_t word = offset == 0 ? 268u : 1000u + static_cast<uint32_t>(offset);
      std::memcpy(record.bytes + offset, &word, 4);
    }
  }
};

void FirstFrameHeader(benchmark::State& state) {
  Clip clip(false);
  QtCameraHeader builder(clip.source);
  KovaRawMeta::KovaFileHeaderV3 header;
  for (auto _ : state) {
    builder.buildCameraHeader(clip.record, header);
    benchmark::DoNotOptimize(header.bytes);
  }
}
BENCHMARK(FirstFrameHeader)->Unit(benchmark::kMicrosecond);

// Header and groups; counters give the rows and the bytes their texts hold.
void FirstFrameHeaderAndGroups(benchmark::State& state) {
  Clip clip(state.range(0) != 0);
  QtCameraHeader builder(clip.source);
  KovaRawMeta::KovaFileHeaderV3 header;
  std::vector<MetaDataGroup> groups;
  for (auto _ : state) {
    // Destroys the previous pass's groups within the timed loop but keeps the vector's own
    // capacity. The counters below therefore describe the last pass alone.
    groups.clear();
    builder.buildCameraHeader(clip.record, header);
    builder.buildHeaderGroups(clip.record, header, 1, groups);
    benchmark::DoNotOptimize(groups.data());
  }
  size_t rows = 0, bytes = 0;
  for (const MetaDataGroup& group : groups)
    for (const MetaDataEntry& entry : group.entries) {
      ++rows;
      // Capacity rather than size is added, because it is what a string reserves. Each attribute
      // then adds a flat 64 bytes to its two texts: capacities of 15 and 30 count as 109.
      bytes += sizeof entry + entry.name.capacity() + entry.value.capacity() + entry.unit.capacity();
      for (const auto& [key, value] : entry.attributes) bytes += 64 + key.capacity() + value.capacity();
    }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(FirstFrameHeaderAndGroups)->Arg(0)->Arg(1)->ArgName("extended")->Unit(benchmark::kMicrosecond);

// What each later frame of a clip costs: its per-frame header fields.
void LaterFrameHeaderUpdate(benchmark::State& state) {
  Clip clip(false);
  QtCameraHeader builder(clip.source);
  KovaRawMeta::KovaFileHeaderV3 header;
  // The full build stays outside the timing; the loop only rewrites fields in a header that is
  // already filled.
  builder.buildCameraHeader(clip.record, header);
  // Bound by reference, so that the updates below write to the sections themselves and not to
  // local copies.
  auto& device = KovaRawMeta::sectionOf<KovaRawMeta::CameraDeviceInformation>(header);
  auto& lens = KovaRawMeta::sectionOf<KovaRawMeta::LensDataInformation>(header);
  auto& content = KovaRawMeta::sectionOf<KovaRawMeta::ImageContentInformation>(header);
  auto& vfx = KovaRawMeta::sectionOf<KovaRawMeta::VfxInformation>(header);
  for (auto _ : state) {
    builder.applyFrameToCameraDevice(clip.record, device.bytes, false);
    builder.applyFrameToLens(clip.record, lens.bytes);
    builder.applyFrameToImageContent(clip.record, content.bytes);
    QtCameraHeader::applyFrameToVfx(clip.record, vfx.bytes);
    benchmark::DoNotOptimize(header.bytes);
  }
}
BENCHMARK(LaterFrameHeaderUpdate);

void HeaderCopy(benchmark::State& state) {
  KovaRawMeta::KovaFileHeaderV3 source{}, target;
  for (auto _ : state) {
    std::memcpy(target.bytes, source.bytes, sizeof target.bytes);
    benchmark::DoNotOptimize(target.bytes);
    // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy or merge
    // the passes.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(HeaderCopy);

}  // namespace

}  // namespace QtCameraHeaderBenchCases
