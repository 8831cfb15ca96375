// One update cycle of the metadata worker without its hand-over to the GUI
// thread: the camera header's eight groups, then the three tabs' rows, from
// the header groups (header mode) or from a clip's key map (clip mode).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/metadata/MetaDataRowCatalogue.h"
#include "metadata/KovaFileHeaderV3.h"

namespace MetaDataRowsBenchCases {

namespace {

using LMR::MetaDataRowCatalogue;

// The fill wraps at 256, so byte 37 becomes 259 - 256 = 3, which gives every byte a repeatable
// value. The text at 1272 has to go in after the fill, which would otherwise overwrite it, and it
// is copied without a terminator.
KovaRawMeta::KovaFileHeaderV3 sampleHeader() {
  KovaRawMeta::KovaFileHeaderV3 header;
  for (int i = 0; i < KovaRawMeta::KovaFileHeaderV3::kSize; ++i) header.bytes[i] = static_cast<uint8_t>(i * 7);
  std::memcpy(header.bytes + 1272, "A001", 4);
  return header;
}

// Every camera key first gets the same placeholder value under the common prefix.
MetaDataRowCatalogue::ClipMetadata sampleKeys() {
  MetaDataRowCatalogue::ClipMetadata keys;
  for (const char* key :
       {"Tilt", "Roll", "MasterSlave", "EyeIndex", "LensType", "LensSerialNumber", "UnitPreference", "NdFilterType",
        "NdFilterDensity", "ReelName", "SceneName", "TakeName", "CameraClipName", "SxsSerialNumber", "SoundReel",
        "CameraModel", "CameraSerialNumber", "CameraId", "CameraIndex", "SupVersion", "WhiteBalanceKelvin",
        "UserDate", "UserTime", "SensorFps", "ProjectFps", "ColorGammaSxS", "ExposureIndexAsa", "ShutterAngle",
        "WhiteBalanceTintCc", "PixelAspectRatio", "ImageOrientation", "ProductionInfoDirector", "look.name"}) {
    keys[std::string("com.kova.camera.") + key] = "1234";
  }
  // The loop has already stored both keys with "1234"; assigning after it replaces those values
  // with a date and a time in their own formats.
  keys["com.kova.camera.UserDate"] = "20261215";
  keys["com.kova.camera.UserTime"] = "14:03:59";
  // These three keys stand outside the loop because they carry no "com.kova.camera." prefix.
  keys["image_width"] = "3840";
  keys["image_height"] = "2160";
  keys["tarvoRedLogSlope"] = "1.1";
  return keys;
}

void BM_MetaDataCycleHeaderMode(benchmark::State& state) {
  const KovaRawMeta::KovaFileHeaderV3 header = sampleHeader();
  // One index serves all iterations. It goes to buildHeaderGroups first and then, with the groups
  // of that same call, to fromHeaderGroups, so the two calls must stay in this order.
  MetaDataRowCatalogue::GroupIndex index;
  for (auto _ : state) {
    const std::vector<MetaDataGroup> groups = MetaDataRowCatalogue::buildHeaderGroups(header, index);
    benchmark::DoNotOptimize(MetaDataRowCatalogue::fromHeaderGroups(groups, index, header));
  }
}
BENCHMARK(BM_MetaDataCycleHeaderMode)->Unit(benchmark::kMicrosecond);

void BM_MetaDataCycleClipMode(benchmark::State& state) {
  const KovaRawMeta::KovaFileHeaderV3 header = sampleHeader();
  const MetaDataRowCatalogue::ClipMetadata keys = sampleKeys();
  MetaDataRowCatalogue::GroupIndex index;
  for (auto _ : state) {
    const std::vector<MetaDataGroup> groups = MetaDataRowCatalogue::buildHeaderGroups(header, index);
    // The row step below takes the key map and not the groups, so without this the compiler could
    // treat the group building as unused work.
    benchmark::DoNotOptimize(groups);
    benchmark::DoNotOptimize(MetaDataRowCatalogue::fromClipMetadata(keys, header));
  }
}
BENCHMARK(BM_MetaDataCycleClipMode)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace MetaDataRowsBenchCases
