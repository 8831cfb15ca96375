/*
 * Turns a clip into one camera header, and on request one group list, per frame. The static keys
 * are read first because the camera model tests depend on them; then come the frame index, the
 * timecodes and the choice of frames. The first frame of the pass is built in full and copied to
 * every entry, and each later frame overwrites only what its own record changes. The public
 * extract methods differ in the frames they pass on and in whether groups are wanted.
 */
#include <algorithm>
#include <boost/thread/thread.hpp>
#include <cstring>

#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderSections.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/PerFrameMetadataUpdates.h"

using KovaRawMeta::KovaFileHeaderV3;

namespace {

constexpr const char* kSupVersionKey = "com.kova.camera.SupVersion";
// What frames without a timecode text show as their generated timecode.
constexpr const char* kNoTimecode = "--";
// Byte offsets into a frame's record, at which a 4-byte factor starts.
constexpr int kWbFactorRecordR = 244;
constexpr int kWbFactorRecordB = 248;
// A byte offset into the record despite the name, as is the section offset below: bytes 204 to 243
// of the record go to bytes 4 to 43 of the section, ending right before the factor at 244.
constexpr int kVfxRecordWords = 204;
constexpr int kVfxRecordBytes = 40;
constexpr int kVfxSectionWords = 4;

// The size word is in host order already, so it is copied without swapping; memcpy avoids an
// unaligned read.
uint32_t frameAtomSize(const FrameAtomHeader& header) {
  uint32_t size;
  std::memcpy(&size, header.data(), 4);
  return size;
}

}  // namespace

int QuicktimeUtil::extractMetadata(std::vector<std::vector<MetaDataGroup>>& groups, std::vector<KovaFileHeaderV3>& headers,
                                   bool withLook, bool readKeys) {
  // An empty frame list selects the range that the owner chooses.
  return extractFrameMetadata({}, groups, headers, withLook, readKeys, true);
}

int QuicktimeUtil::extractHeaders(std::vector<KovaFileHeaderV3>& headers, bool withLook, bool readKeys) {
  // Only fills the parameter; without groups the pass leaves it empty.
  std::vector<std::vector<MetaDataGroup>> scratch;
  return extractFrameMetadata({}, scratch, headers, withLook, readKeys, false);
}

// An empty list does not mean no frames: it selects the owner's range, as in extractHeaders.
int QuicktimeUtil::extractHeadersForFrames(const std::vector<uint32_t>& frames, std::vector<KovaFileHeaderV3>& headers,
                                           bool withLook, bool readKeys) {
  std::vector<std::vector<MetaDataGroup>> scratch;
  return extractFrameMetadata(frames, scratch, headers, withLook, readKeys, false);
}

// Builds one frame in full from its own record, without the owner's refinement that
// extractFrameMetadata applies to the groups. The result is always true.
bool QuicktimeUtil::buildFrameHeader(const DynamicMetadataRecord& record, uint32_t frameNumber, bool withGroups,
                                     KovaFileHeaderV3& header, std::vector<MetaDataGroup>& groups) {
  buildCameraHeader(record, header);
  if (withGroups) buildHeaderGroups(record, header, frameNumber, groups);
  return true;
}

// The frames of one pass: a range of the whole clip that the owner chooses,
// or the listed frames (each once, in frame order; a frame the clip lacks
// is read at offset 0). The outputs hold one entry per frame of the pass,
// addressed by its position in the pass, so a range that starts after the
// first frame stays inside them.
int QuicktimeUtil::extractFrameMetadata(const std::vector<uint32_t>& frames,
                                        std::vector<std::vector<MetaDataGroup>>& groups,
                                        std::vector<KovaFileHeaderV3>& headers, bool withLook, bool readKeys,
                                        bool withGroups) {
  int keyStatus = 0;
  // A failed key read does not end the pass, which goes on with the keys the map holds.
  if (readKeys && readStaticKeys(withLook) != 0) {
    report(4, "Failed to extract static metatdata.\n");
    keyStatus = 1;
  }
  FrameIndex index;
  buildFrameIndex(index);
  computeTimecodes(static_cast<int64_t>(index.size()));

  std::vector<std::pair<uint32_t, uint64_t>> pass;
  if (frames.empty()) {
    uint32_t first = 0;
    int32_t end = static_cast<int32_t>(index.size());
    // Proposes the whole clip, positions 0 up to but not including the frame count. Without an
    // owner that proposal stands.
    if (owner != nullptr) owner->prepareRange(first, end, static_cast<int32_t>(index.size()));
    // Clamps the end to the clip: a negative end gives an empty pass and one past the clip stops
    // at its last frame. Positions count from 0 and frames from 1, so first 10 and end 20 in a
    // clip of 100 frames select frames 11 to 20.
    const size_t last = std::min<size_t>(std::max<int32_t>(end, 0), index.size());
    auto at = index.begin();
    for (size_t position = 0; position < last; ++position, ++at)
      if (position >= first) pass.emplace_back(*at);
  } else {
    FrameIndex listed;
    for (uint32_t n : frames) {
      const auto found = index.find(n);
      listed.emplace(n, found == index.end() ? 0 : found->second);
    }
    pass.assign(listed.begin(), listed.end());
  }

  const bool korinClass = isKorinOrVestaTiko();
  int status = keyStatus;
  // Zero means that no frame number has been seen yet, so checkFrameNumber accepts the first one
  // as it is.
  uint32_t previous = 0;
  FrameAtomHeader frameHeader;
  DynamicMetadataRecord record;
  for (size_t position = 0; position < pass.size(); ++position) {
    const auto [n, p] = pass[position];
    // Lets another thread stop a long extraction between two frames. Boost throws
    // thread_interrupted here, which leaves the outputs filled only up to the previous frame.
    boost::this_thread::interruption_point();
    readFrameAtoms(n, p, frameHeader, record, status);
    // The frame's offset plus its size is where the admd atom was read; the check uses it only in
    // its report.
    if (!korinClass) checkFrameNumber(record, n, p + frameAtomSize(frameHeader), previous);
    if (owner != nullptr) owner->reportProgress(static_cast<int32_t>(n));
    // This is the first frame of the pass, not necessarily frame 1 of the clip.
    if (position == 0) {
      KovaFileHeaderV3 header;
      buildCameraHeader(record, header);
      // Replaces what the caller had in the vector and gives every entry the first frame's values.
      // This must happen before the next round, since updateLaterFrame changes only parts of an
      // existing header.
      headers.assign(pass.size(), header);
      if (withGroups) {
        std::vector<MetaDataGroup> firstGroups;
        buildHeaderGroups(record, header, n, firstGroups);
        // Done before the copying, so the owner fills the groups once and all frames inherit the
        // result.
        refineFirstFrameGroups(firstGroups);
        groups.assign(pass.size(), firstGroups);
      }
    } else {
      // Without groups the vector may be empty, so no element of it is addressed and a null
      // pointer goes in.
      updateLaterFrame(n, record, headers[position], withGroups ? &groups[position] : nullptr);
    }
  }
  return status;
}

void QuicktimeUtil::refineFirstFrameGroups(std::vector<MetaDataGroup>& groups) {
  if (owner == nullptr) return;
  owner->fillGroups(groups, "Primary");
  owner->fillGroups(groups, "Custom");
  // The narrower test has to come first, because isKorinOrVestaTiko is true for a VESTA Tiko as
  // well.
  if (isVestaTiko())
    owner->fillGroups(groups, "UnwantedForVestaTiko");
  else if (isKorinOrVestaTiko())
    owner->fillGroups(groups, "UnwantedForKorin");
}

// A later frame's copy of the first frame's header and groups takes what
// changes from frame to frame out of its own record.
void QuicktimeUtil::updateLaterFrame(uint32_t n, const DynamicMetadataRecord& record,
                                     KovaFileHeaderV3& header, std::vector<MetaDataGroup>* groups) {
  using namespace KovaRawMeta;
  const bool korinClass = isKorinOrVestaTiko();
  // With no record present, the entry keeps the factors copied from the first frame.
  if (korinClass && record.present()) {
    std::memcpy(header.bytes + HeaderField::kWbFactorR, record.bytes + kWbFactorRecordR, 4);
    std::memcpy(header.bytes + HeaderField::kWbFactorB, record.bytes + kWbFactorRecordB, 4);
  }
  // The header sections are updated before the groups, because the group updates below read the
  // new values from them.
  applyFrameToCameraDevice(record, sectionOf<CameraDeviceInformation>(header).bytes, dropFrame);
  applyFrameToLens(record, sectionOf<LensDataInformation>(header).bytes);
  std::memcpy(sectionOf<VfxInformation>(header).bytes + kVfxSectionWords, record.bytes + kVfxRecordWords,
              kVfxRecordBytes);
  if (groups == nullptr) return;

  const std::string frame = std::to_string(n);
  // Applies one update to the group of the given title. A missing group is reported and skipped,
  // and the other groups of the frame are still updated.
  const auto update = [&](const char* name, const char* theme, auto&& apply) {
    if (MetaDataGroup* group = findGroup(*groups, name))
      apply(*group);
    else
      report(4, std::string("Could not find ") + theme + " theme in copy of first MetaData object (copy for frame " +
                    frame + ")\n");
  };
  update(kImageContentInformationTitle, "image content",
         [&](MetaDataGroup& group) { updateWhiteBalanceFactors(record, group, korinClass, verbose); });
  update(kCameraDeviceInformationTitle, "camera device", [&](MetaDataGroup& group) {
    updateCameraDeviceEntries(record, group, sectionOf<CameraDeviceInformation>(header), korinClass, verbose);
  });
  update(kLensDataInformationTitle, "lens data", [&](MetaDataGroup& group) {
    std::string supVersion;
    getKeyText(kSupVersionKey, supVersion);
    updateLensEntries(record, group, sectionOf<LensDataInformation>(header), korinClass, supVersion, verbose);
  });
  update(kVfxInformationTitle, "VFX", [&](MetaDataGroup& group) {
    updateCameraTiltRoll(record, group, sectionOf<VfxInformation>(header), korinClass, verbose);
  });
  // In a pass that starts at frame 11, the entry at position 1 is frame 12 and takes
  // timecodes[11].
  update(kTimeCodeTitle, "timecode", [&](MetaDataGroup& group) {
    // The timecode list covers the whole clip, so it is addressed by frame
    // number; a clip without a timecode track has no texts.
    const std::string timecode = n >= 1 && n <= timecodes.size() ? timecodes[n - 1] : kNoTimecode;
    updateTimecodeAndRecordingFlags(record, group, timecode, verbose);
  });
}
