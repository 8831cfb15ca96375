// The look a camera recorded in a clip, taken over as the current look.
#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "base/CodePageConversion.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "clips/reader/ClipReader.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "colorcore/atoms/cicRecordedLookImport.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "metadata/KovaFileHeaderV3.h"

namespace LMR {

namespace {

namespace Node = CameraImageCore::NodeId;

constexpr const char* kLookActiveKey = "com.kova.camera.LookFileActive";
constexpr const char* kCdlKey = "com.apple.proapps.color.asc-cdl";
constexpr const char* kVideoKey = "com.kova.camera.look.video_param";
constexpr const char* kVideoTargetKey = "com.kova.camera.look.video_param_with_target_colorspace";
constexpr const char* kVideoV2Key = "com.kova.camera.look.video_param_v2";
constexpr const char* kMasterLutKey = "com.kova.camera.look.lut3d.master";
constexpr const char* kLutKey = "com.kova.camera.look.lut3d";
constexpr const char* kInformationKey = "com.kova.camera.look.information";
constexpr const char* kNoLook = "This file does not contain a look.";

// Which look a QuickTime clip carries: the first of the video-parameter and
// LUT keys it holds decides, and the older forms without target colour
// space mean Rec. 709.
struct LookForm {
  const char* key;
  bool userLut;
  bool rec709;
};
constexpr LookForm kLookForms[] = {{kVideoKey, false, true},
                                   {kVideoTargetKey, false, false},
                                   {kVideoV2Key, false, false},
                                   {kMasterLutKey, true, false}};
constexpr LookForm kOlderLutForm = {kLutKey, true, true};

const LookForm& lookFormOf(const std::map<std::string, std::string>& keys) {
  for (const LookForm& form : kLookForms) {
    if (keys.count(form.key) != 0) return form;
  }
  return kOlderLutForm;
}

// The core knows the second video-parameter form under the key of the first
// with target colour space.
const char* coreKeyOf(const std::string& key) { return key == kVideoV2Key ? kVideoTargetKey : key.c_str(); }

// A name the camera left as bytes that are no text names nothing: the
// title and the file name a save proposes show text only.
std::string nameIfText(const std::string& name) {
  const bool control = std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  return !control && wellFormedUtf8(name) == name ? name : std::string();
}

std::string lookNameOf(const std::map<std::string, std::string>& keys) {
  for (const char* key : {Clips::kLookNameKey, kLookActiveKey}) {
    const auto found = keys.find(key);
    if (found != keys.end()) return nameIfText(found->second);
  }
  return std::string();
}

// Whether frame 0's camera header places a look block. A clip made by
// another tool, a camera clip without a look and a file that is no clip at
// all record none.
bool recordsLook(const Clips::ClipInfo& info) {
  if (!info.hasCameraHeader) return false;
  namespace Field = KovaRawMeta::HeaderField;
  constexpr uint32_t kNotSet = 0xFFFFFFFFu;
  const uint32_t offset = info.cameraHeader.u32(Field::kLookLutOffset);
  const uint32_t size = info.cameraHeader.u32(Field::kLookLutSize);
  return offset != kNotSet && size != kNotSet && size != 0;
}

std::string recordedLookName(const KovaRawMeta::KovaFileHeaderV3& header) {
  namespace Field = KovaRawMeta::HeaderField;
  const uint8_t* first = header.bytes + Field::kLookName;
  // The name ends at its first zero byte, or at an unset (0xFF) one.
  const uint8_t* last = first;
  while (last < first + Field::kLookNameSize && *last != 0 && *last != 0xFF) ++last;
  return nameIfText(std::string(first, last));
}

}  // namespace

Clips::ClipInfo LookModel::clipInfoOf(const std::string& path) {
  try {
    return Clips::ClipReaderRegistry::open(path)->info();
  } catch (const ErrorValue&) {
  } catch (const std::exception&) {
  }
  return Clips::ClipInfo();
}

// A clip that records no look leaves the current one as it is, user LUT
// included. A clip's look is no longer the look file's: it goes by the
// clip's look name, so that a save asks where to write it.
void LookModel::loadLookFromMetadata(const Clips::ClipInfo& info) {
  if (!recordsLook(info)) {
    overlayMessageRequested(kNoLook);
    return;
  }
  startRecordedLook();
  mUserLutName.clear();
  backupUserLut();
  mImageCore->clearUser3DLut(Node::kLookLut);
  // The clip records its whole look: a block without video parameters
  // stands for the neutral video look, never for the one taken before.
  neutraliseVideoLook();
  updateDerivedData();
  // Every frame records the same look; frame 0's header is enough. The
  // block stands alone here, so the header places it at 0.
  const std::vector<uint8_t>& block = info.recordedLookBlock;
  CameraImageCore::RecordedLookImport().apply(
      info.cameraHeader.bytes, block.empty() ? CameraImageCore::RecordedLookImport::kNotSet : 0,
      static_cast<uint32_t>(block.size()), block.data(), block.size(), *mImageCore);
  updateDerivedData();
  lookNameChanged(recordedLookName(info.cameraHeader));
  // The page and the buttons follow the LUT the clip brought, or its absence.
  takeUserLutOfLoadedLook();
  if (mUserLutEnabled) userLutTakenIn();
  finishLoad();
}

void LookModel::startRecordedLook() {
  endLookHiding();
  mImageCore->lookFile().reset();
}

void LookModel::loadClipLook(const Clips::ClipInfo& info) {
  switch (info.traits.recordedLook) {
    case Clips::RecordedLook::kLookKeys:
      loadQuicktimeLook(info);
      return;
    case Clips::RecordedLook::kFrameHeaders:
      loadLookFromMetadata(info);
      return;
    case Clips::RecordedLook::kNone:
      overlayMessageRequested(kNoLook);
      return;
  }
}

void LookModel::loadLookFromMetadata(const std::string& path) { loadLookFromMetadata(clipInfoOf(path)); }

void LookModel::loadQuicktimeLook(const Clips::ClipInfo& info) { takeQuicktimeLook(info.keys); }

void LookModel::loadQuicktimeLook(const std::string& path) { loadQuicktimeLook(clipInfoOf(path)); }

void LookModel::takeQuicktimeLook(const std::map<std::string, std::string>& keys) {
  if (keys.count(Clips::kLookNameKey) == 0 && keys.count(kLookActiveKey) == 0) {
    overlayMessageRequested(kNoLook);
    return;
  }
  startRecordedLook();
  const LookForm& form = lookFormOf(keys);
  mUserLutEnabled = form.userLut;
  // The LUT of the look before is none of the clip's: a LUT look whose LUT
  // key is missing brings no LUT rather than keeping that one.
  if (mUserLutEnabled) mImageCore->clearUser3DLut(Node::kLookLut);
  if (form.rec709) mImageCore->lookFile().setTargetColorSpace(0);
  for (const char* key : {kCdlKey, form.key, kInformationKey}) {
    const auto found = keys.find(key);
    if (found == keys.end()) continue;
    const std::string& value = found->second;
    const int code =
        mImageCore->setMetaDataAtom(coreKeyOf(found->first), value.data(), static_cast<unsigned>(value.size()));
    if (code != 0) {
      throw ErrorValue("Error reading Quicktime look parameters. The Camera Image Core error code is %d", code);
    }
  }
  lookNameChanged(lookNameOf(keys));
  // A clip whose LUT key is missing leaves no user LUT to take over.
  mUserLutEnabled = mUserLutEnabled && mImageCore->hasUser3DLut();
  if (mUserLutEnabled) {
    mUserLutName = mImageCore->lookFile().lutFileName();
    mBadLut = mImageCore->lookFile().lookFeature() == 1;
    neutraliseVideoLook();
    updateDerivedData();
    restageCoreUserLut();
    lookReloaded();
    userLutTakenIn();
    setModified(false);
    userLutModeChanged(true);
    userLutLoaded(true);
    return;
  }
  mUserLutName.clear();
  backupUserLut();
  mImageCore->clearUser3DLut(Node::kLookLut);
  updateDerivedData();
  lookReloaded();
  setModified(false);
  userLutLoaded(false);
  userLutModeChanged(false);
}

}  // namespace LMR
