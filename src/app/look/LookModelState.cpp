// The look's target colour space, user 3D LUT state, look-data snapshot,
// texts and default tests.
#include <cstring>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"

namespace LMR {

namespace {

namespace Node = CameraImageCore::NodeId;

// Display names by registry index.
constexpr const char* kTargetNames[] = {"Rec. 709", "Rec. 2020",    "P3-DCI",       "P3-D65",
                                        "P3-D60",   "Rec. 2100/PQ", "Rec. 2100/HLG"};
constexpr int kTargetCount = 7;
constexpr int kNoTargetIndex = 100;
// The order in which the index query compares the entries.
constexpr int kIndexQueryOrder[] = {0, 1, 2, 3, 4, 6, 5};

}  // namespace

std::vector<std::string> LookModel::getTargetColorSpaceNames() {
  return std::vector<std::string>(std::begin(kTargetNames), std::end(kTargetNames));
}

void LookModel::setTargetColorSpace(const std::string& name) {
  int index = 0;
  for (int i = 0; i < kTargetCount; ++i) {
    if (name == kTargetNames[i]) {
      index = i;
      break;
    }
  }
  // A refusal of the look file keeps the current target, which is all a
  // caller could ask for here.
  try {
    mImageCore->lookFile().setTargetColorSpace(index);
  } catch (...) {
  }
  updateDerivedData();
}

std::string LookModel::getTargetColorSpaceName() const {
  const CameraImageCore::DisplayColorSpace* target = getTargetColorSpaceEntry();
  for (int i = 0; i < kTargetCount; ++i) {
    if (mImageCore->colorSpace(i) == target) return kTargetNames[i];
  }
  return std::string();
}

int LookModel::getTargetColorSpaceIndex() const {
  const CameraImageCore::DisplayColorSpace* target = getTargetColorSpaceEntry();
  for (int index : kIndexQueryOrder) {
    if (mImageCore->colorSpace(index) == target) return index;
  }
  return kNoTargetIndex;
}

const CameraImageCore::DisplayColorSpace* LookModel::getTargetColorSpaceEntry() const {
  return mImageCore->lookFile().targetColorSpace();
}

bool LookModel::isHdrColorSpace(const std::string& name) { return name == "Rec. 2100/PQ" || name == "Rec. 2100/HLG"; }

void LookModel::setBadLut(bool bad) {
  mBadLut = bad;
  mImageCore->lookFile().setLookFeature(bad ? 1 : 0);
  badLutChanged();
}

void LookModel::enableUserLut() {
  if (mUserLutName.empty()) throw ErrorValue("Look Model error enabling user 3d Lut: No Lut loaded!");
  mLut3d = mUserLutBackup;
  applyUserLutToCore();
  neutraliseVideoLook();
  updateDerivedData();
  lookReloaded();
  markModified();
  mUserLutEnabled = true;
  userLutModeChanged(true);
}

void LookModel::disableUserLut() {
  // The core lets go of the staging buffer before it is replaced.
  mImageCore->clearUser3DLut(Node::kLookLut);
  replaceUserLutBuffer();
  mUserLutEnabled = false;
  updateDerivedData();
  lookReloaded();
  mUserLutName.clear();
  lookReloaded();
  userLutModeChanged(true);
  userLutLoaded(false);
  userLutFileChanged();
  if (isHdrTarget()) hdrLookRequested(true);
}

void LookModel::selectVideoLook() {
  backupUserLut();
  videoLookSelected();
  markModified();
  userLutModeChanged(false);
}

void LookModel::backupUserLut() { mUserLutBackup = mLut3d; }

void LookModel::getLookFileLutName(std::string& name) { name = mImageCore->lookFile().lutFileName(); }

void LookModel::resetVideoLook(bool flag) {
  endLookHiding();
  if (isHdrTarget()) {
    hdrLookRequested(flag);
    return;
  }
  mImageCore->resetLook();
  if (isHdrTarget()) return;
  userLutModeChanged(false);
  updateDerivedData();
  lookReloaded();
  mUserLutEnabled = false;
  clearChangeMarkers();
  backupUserLut();
  videoLookSelected();
  markModified();
  userLutModeChanged(false);
}

void LookModel::readLookData() {
  readCoreLookData();
  mLookDataUserLut = getUserLutTable();
  mLookDataUserLutName = mUserLutName;
}

void LookModel::readCoreLookData() {
  unsigned size = 0;
  int code = mImageCore->getLookDataSize(false, size);
  if (code != 0) {
    throw ErrorValue("Error reading look data. The Camera Image Core error code is %d", code);
  }
  // The previous snapshot stays until the new one is complete.
  std::vector<uint8_t> data(size);
  code = mImageCore->writeLookFile(data.data(), false);
  if (code != 0) {
    throw ErrorValue("Error reading look data. The Camera Image Core error code is %d", code);
  }
  mLookData.swap(data);
  mLookDataSize = size;
  mLookDataNoteField = coreLookNoteField();
}

// The core holds the default look while the look is hidden: it takes the
// hidden look for the action and then the shown one again, so its nodes end
// as they began and the derived data stay current.
void LookModel::withHiddenLookInCore(const std::function<void()>& action) {
  unsigned size = 0;
  int code = mImageCore->getLookDataSize(false, size);
  std::vector<uint8_t> shown(size);
  if (code == 0) code = mImageCore->writeLookFile(shown.data(), false);
  if (code != 0) throw ErrorValue("Error reading look data. The Camera Image Core error code is %d", code);
  try {
    code = mImageCore->readLookFile(mLookData.data(), mLookDataSize);
    if (code != 0) throw ErrorValue("Error setting look data. The Camera Image Core error code is %d", code);
    action();
  } catch (const ErrorValue&) {
    mImageCore->readLookFile(shown.data(), size);
    recordNodeCounters();
    throw;
  }
  code = mImageCore->readLookFile(shown.data(), size);
  recordNodeCounters();
  if (code != 0) throw ErrorValue("Error setting look data. The Camera Image Core error code is %d", code);
}

void LookModel::applyLookData() {
  int code = mImageCore->readLookFile(mLookData.data(), mLookDataSize);
  if (code != 0) {
    throw ErrorValue("Error setting look data. The Camera Image Core error code is %d", code);
  }
  updateDerivedData();
  lookReloaded();
  // Showing the video look meanwhile may have let go of the user LUT (the
  // LUT page removes it when the video look is selected): the look kept
  // aside brings it back.
  if (mLookDataUserLut && mLookDataUserLut != getUserLutTable()) {
    restoreUserLut(mLookDataUserLut, mLookDataUserLutName);
  } else if (mImageCore->hasUser3DLut() && !mUserLutName.empty()) {
    adoptCoreUserLut();
  } else {
    mUserLutEnabled = false;
    userLutModeChanged(false);
  }
  compareWithSavedLook();
}

void LookModel::hideLook() {
  if (mLookHidden) return;
  readLookData();
  const bool modified = mModified;
  if (isHdrTarget()) {
    hdrLookRequested(false);
  } else {
    // Not resetVideoLook: the user LUT of the hidden look stays the look's.
    mImageCore->resetLook();
    updateDerivedData();
    lookReloaded();
  }
  clearChangeMarkers();
  mLookHidden = true;
  if (mModified != modified) {
    mModified = modified;
    modifiedChanged();
  }
}

void LookModel::showLook() {
  applyLookData();
  mLookHidden = false;
}

void LookModel::endLookHiding() {
  if (!mLookHidden) return;
  mLookHidden = false;
  lookShownAgain();
}

std::string LookModel::getLookInfo() {
  return mLookHidden ? std::string(mLookDataNoteField.c_str()) : std::string(mImageCore->lookFile().lookNote());
}

// A note written while the look is hidden is the hidden look's; the default
// look shown meanwhile keeps its own.
void LookModel::setLookInfo(const std::string& note) {
  const size_t length = std::strlen(note.c_str()) + 1;
  if (length > CameraImageCore::Kova2LookFile::kNoteField) {
    throw ErrorValue("The look note is longer than %u bytes.", CameraImageCore::Kova2LookFile::kNoteField - 1);
  }
  auto setNote = [&] { mImageCore->lookFile().setLookNote(note.c_str(), static_cast<unsigned>(length)); };
  if (!mLookHidden) {
    setNote();
    return;
  }
  withHiddenLookInCore([&] {
    setNote();
    readCoreLookData();
  });
}

LookDescription LookModel::getLookDescription() {
  CameraImageCore::Kova2LookFile& file = mImageCore->lookFile();
  LookDescription description;
  description.lookFeature = file.lookFeature();
  // The key as a write stores it.
  description.designKey.assign(mImageCore->getLutDesignDataKey(), mImageCore->getLutDesignDataKeySize());
  if (file.lutDesignData() != nullptr && file.lutDesignDataSize() != 0) {
    description.design =
        std::make_shared<const std::string>(static_cast<const char*>(file.lutDesignData()), file.lutDesignDataSize());
  }
  return description;
}

void LookModel::restoreLookDescription(const LookDescription& description) {
  CameraImageCore::Kova2LookFile& file = mImageCore->lookFile();
  file.setLookFeature(description.lookFeature);
  file.setLutDesignDataKey(description.designKey.data(), static_cast<unsigned>(description.designKey.size()));
  mLookDesign = description.design;
  file.setLutDesignData(mLookDesign ? mLookDesign->data() : nullptr,
                        mLookDesign ? static_cast<unsigned>(mLookDesign->size()) : 0);
  // Without a user LUT the flag stays for the LUT that was taken out.
  const bool bad = description.lookFeature != 0;
  if (!mUserLutEnabled || bad == mBadLut) return;
  mBadLut = bad;
  badLutChanged();
}

std::string LookModel::getLookNoteField() { return mLookHidden ? mLookDataNoteField : coreLookNoteField(); }

std::string LookModel::coreLookNoteField() {
  CameraImageCore::Kova2LookFile& file = mImageCore->lookFile();
  return std::string(file.lookNote(), file.lookNoteLength());
}

void LookModel::restoreLookNoteField(const std::string& field) {
  mImageCore->lookFile().setLookNote(field.data(), static_cast<unsigned>(field.size()));
}

bool LookModel::hasDefaultCdl() { return partHasDefaults(CameraImageCore::LookPart::kCdl); }

bool LookModel::hasDefaultVideoParameters() { return partHasDefaults(CameraImageCore::LookPart::kVideoLook); }

bool LookModel::partHasDefaults(CameraImageCore::LookPart part) {
  for (const CameraImageCore::LookParameterRow& row : CameraImageCore::LookParameterTable::kRows) {
    if (row.part == part && getLookParameter(static_cast<unsigned>(row.id)) != row.defaultValue) return false;
  }
  return true;
}

}  // namespace LMR
