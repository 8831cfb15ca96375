/*
 * Turns a raw header into titled groups of rows, and those groups into one text. headerToGroups
 * pairs each title with a lambda that hands the matching section of the header to its converter,
 * then runs the pairs in table order, so the table fixes the display order. headerToText streams
 * the groups it gets from there. Nothing is kept between calls.
 */
#include "metadata/HeaderText.h"

#include <functional>
#include <sstream>

#include "metadata/CameraDeviceInformation.h"
#include "metadata/CameraInformation.h"
#include "metadata/ClipInformation.h"
#include "metadata/FramelineInformation.h"
#include "metadata/HeaderSections.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/ImageDataInformation.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/NoiseReductionInformation.h"
#include "metadata/RootInformation.h"
#include "metadata/SoundInformation.h"
#include "metadata/VfxInformation.h"

namespace KovaRawMeta {

std::vector<MetaDataGroup> headerToGroups(const KovaFileHeaderV3& h, bool hex) {
  using Rows = std::vector<MetaDataEntry>;
  // The lambdas capture h and hex by reference, which holds because they all run before this
  // function returns.
  const std::pair<const char*, std::function<void(Rows&)>> blocks[] = {
      {kClipInformationTitle, [&](Rows& e) { clipInformationToEntries(sectionOf<ClipInformation>(h), e, hex); }},
      {kCameraDeviceInformationTitle,
       [&](Rows& e) { cameraDeviceInformationToEntries(sectionOf<CameraDeviceInformation>(h), e, hex); }},
      {kImageDataInformationTitle,
       [&](Rows& e) { imageDataInformationToEntries(sectionOf<ImageDataInformation>(h), e, hex); }},
      {kImageContentInformationTitle,
       [&](Rows& e) {
         // The same section serves as value and as reference, so no field differs and no row gets
         // an override.
         const auto& content = sectionOf<ImageContentInformation>(h);
         imageContentInformationToEntries(content, content, e, hex);
       }},
      {kLensDataInformationTitle,
       [&](Rows& e) {
         // The lens converter also reads the camera device section, so both must come from the
         // same header.
         lensDataInformationToEntries(sectionOf<LensDataInformation>(h), e, sectionOf<CameraDeviceInformation>(h), hex);
       }},
      {kVfxInformationTitle, [&](Rows& e) { vfxInformationToEntries(sectionOf<VfxInformation>(h), e, hex); }},
      {kSoundInformationTitle, [&](Rows& e) { soundInformationToEntries(sectionOf<SoundInformation>(h), e, hex); }},
      {kCameraInformationTitle, [&](Rows& e) { cameraInformationToEntries(sectionOf<CameraInformation>(h), e, hex); }},
      {kFramelineInformationTitle,
       [&](Rows& e) { framelineInformationToEntries(sectionOf<FramelineInformation>(h), e, hex); }},
      {kNoiseReductionInformationTitle,
       [&](Rows& e) { noiseReductionInformationToEntries(sectionOf<NoiseReductionInformation>(h), e, hex); }},
      {kRootInformationTitle, [&](Rows& e) { rootInformationToEntries(h, e, hex); }},
  };
  std::vector<MetaDataGroup> groups;
  groups.reserve(std::size(blocks));
  for (const auto& [title, convert] : blocks) {
    // The group goes into the vector first and the converter appends straight to its entries, so
    // no rows are copied.
    groups.emplace_back(title);
    convert(groups.back().entries);
  }
  return groups;
}

std::string headerToText(const KovaFileHeaderV3& header, bool hex) {
  std::ostringstream text;
  for (const MetaDataGroup& group : headerToGroups(header, hex)) text << group << std::endl;
  return text.str();
}

}  // namespace KovaRawMeta
