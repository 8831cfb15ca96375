/*
 * Times turning a raw file header into metadata groups and updating such groups from a per-frame
 * record, and sets both beside plain vector copies of groups made the same way. One synthetic
 * header feeds each case, so conversions and copies see the same content. The frame case builds
 * its groups once, then hands the same vector to five update functions in every iteration, finding
 * each target group by its title.
 */
#include <benchmark/benchmark.h>

#include <cstring>

#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderSections.h"
#include "metadata/HeaderText.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/PerFrameMetadataUpdates.h"

namespace SectionRowsBenchCases {

// A whole header's eleven conversions and one frame's five updates, each
// beside copying the groups they make (the floor any conversion pays).
namespace {

using namespace KovaRawMeta;

KovaFileHeaderV3 typicalHeader() {
  KovaFileHeaderV3 header;
  // 37 is odd, so the pattern runs through all 256 byte values before it repeats: index 0 gives
  // 11, index 7 gives 270, stored as 14.
  for (int i = 0; i < KovaFileHeaderV3::kSize; ++i) header.bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  std::memcpy(header.bytes, "KOVA\x12\x34\x56\x78", 8);
  // The twelfth byte is the written-out zero, so the name ends there and not in the fill pattern.
  std::memcpy(header.bytes + 920, "Zoom 24-290\0", 12);
  return header;
}

MetaDataGroup& named(std::vector<MetaDataGroup>& groups, const char* title) {
  for (MetaDataGroup& group : groups)
    if (group.name == title) return group;
  // Without a match the first group is returned, so the vector must not be empty.
  return groups.front();
}

void BM_HeaderConversions(benchmark::State& state) {
  const KovaFileHeaderV3 header = typicalHeader();
  for (auto _ : state) benchmark::DoNotOptimize(headerToGroups(header, state.range(0) != 0));
}
BENCHMARK(BM_HeaderConversions)->Arg(0)->Arg(1);

void BM_CopyHeaderGroups(benchmark::State& state) {
  const std::vector<MetaDataGroup> groups = headerToGroups(typicalHeader(), state.range(0) != 0);
  for (auto _ : state) {
    std::vector<MetaDataGroup> copy = groups;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyHeaderGroups)->Arg(0)->Arg(1);

void BM_FrameUpdates(benchmark::State& state) {
  const KovaFileHeaderV3 header = typicalHeader();
  std::vector<MetaDataGroup> first = headerToGroups(header, false);
  // Appended so that a group with this title exists for the last update in the loop.
  first.emplace_back(kTimeCodeTitle);
  first.back().entries.emplace_back("Recording Flags", "", "", "", MetaDataEntry::Attributes{});
  DynamicMetadataRecord record;
  std::memset(record.bytes, 0x11, sizeof record.bytes);
  // Not reset between iterations: from the second one on, the updates meet entries they have
  // already written.
  std::vector<MetaDataGroup> groups = first;
  for (auto _ : state) {
    updateWhiteBalanceFactors(record, named(groups, kImageContentInformationTitle), true, false);
    updateCameraDeviceEntries(record, named(groups, kCameraDeviceInformationTitle),
                              sectionOf<CameraDeviceInformation>(header), true, false);
    updateLensEntries(record, named(groups, kLensDataInformationTitle), sectionOf<LensDataInformation>(header), true,
                      "3.1", false);
    updateCameraTiltRoll(record, named(groups, kVfxInformationTitle), sectionOf<VfxInformation>(header), true, false);
    updateTimecodeAndRecordingFlags(record, named(groups, kTimeCodeTitle), "01:00:00:00", false);
    benchmark::DoNotOptimize(groups.data());
  }
}
BENCHMARK(BM_FrameUpdates);

void BM_CopyFrameGroups(benchmark::State& state) {
  std::vector<MetaDataGroup> first = headerToGroups(typicalHeader(), false);
  for (auto _ : state) {
    std::vector<MetaDataGroup> copy = first;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyFrameGroups);

}  // namespace

}  // namespace SectionRowsBenchCases
