// Handing the user 3D LUT to the core and keeping its name within the look
// file's field.
#include "app/look/LookModel.h"
#include "app/look/LutFileName.h"
#include "app/look/LutPath.h"
#include "base/ErrorValue.h"
#include "base/StringFunctions.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"

namespace LMR {

namespace {

// Every component a 16-bit code: a reader's cast leaves NaN as 0 and
// limits huge values, but a Lustre file may still hold negative values or
// values beyond its bit depth.
bool holdsCodes(const LookModel::Lut3d& lut) {
  const size_t points = static_cast<size_t>(lut.m_size) * lut.m_size * lut.m_size;
  for (size_t i = 0; i < points; ++i) {
    for (int c : {lut.m_data[i].r, lut.m_data[i].g, lut.m_data[i].b}) {
      if (c < 0 || c > static_cast<int>(LookModel::kLutMaxValue)) return false;
    }
  }
  return true;
}

// A file the readers cannot parse is a refusal like the checks of
// loadLutFile, so it comes back the same way, with the reader's reason.
// No mesh but the user LUT's own size is taken, so a larger file is refused
// before it is read.
ErrorValue readUserLutFile(const std::string& path, const std::string& extension, int maxValue, LookModel::Lut3d& lut) {
  if (extension == ".lut") {
    ErrorValue result = lut.readLustreFile(path, maxValue, LookModel::kLutSize);
    if (result.isError) {
      result.append("Could not read \"%s\".", path.c_str());
      result.append(LookModel::kLutFileRefused, "An error occured while reading the lut!");
    }
    return result;
  }
  lut.resize(LookModel::kLutSize);
  ErrorValue result = lut.readCubeFile(path, maxValue);
  if (result.code == LookModel::Lut3d::kCubeRefused) result.code = LookModel::kLutFileRefused;
  return result;
}

// A file read but not taken: the headline, the file, then what it holds.
ErrorValue refusedFile(const std::string& path, const std::string& headline, const std::string& reason) {
  return ErrorValue(LookModel::kLutFileRefused, "%s", reason.c_str())
      .append("Could not read \"%s\".", path.c_str())
      .append(LookModel::kLutFileRefused, "%s", headline.c_str());
}

}  // namespace

ErrorValue LookModel::loadLutFile(const std::string& path) {
  const std::string extension = LutPath::extension(path);
  if (extension != ".lut" && extension != ".cube") {
    return ErrorValue(kLutFileRefused, "Only .lut and .cube files can be loaded as a 3D LUT: %s", path.c_str());
  }
  // Read into a table of its own: the look changes only after a good read.
  Lut3d lut;
  const ErrorValue result = readUserLutFile(path, extension, static_cast<int>(mLutMaxValue), lut);
  // A file that could not be read leaves no table; clipped values leave a whole one.
  if (result.isError && result.code != Lut3d::kCubeValuesClipped) return result;
  if (lut.m_size != kLutSize) {
    const std::string headline = formatString("The LUT has to have %d interpolation points in each color!", kLutSize);
    return refusedFile(path, headline, formatString("The file holds a mesh of %d points in each color.", lut.m_size));
  }
  if (!holdsCodes(lut)) {
    return refusedFile(path, "An error occured while reading the lut!",
                       "The file holds values below 0 or beyond its bit depth.");
  }

  installUserLut(lut, LutPath::fileName(path));
  return result;
}

void LookModel::installUserLut(const Lut3d& lut, const std::string& name) {
  Lut3d previous = mLut3d;
  mLut3d = lut;
  try {
    applyUserLutToCore();
  } catch (...) {
    mLut3d = previous;
    throw;
  }
  finishUserLutLoad(name);
  userLutTakenIn();
}

void LookModel::lutFromSamples(const std::vector<uint16_t>& samples, Lut3d& lut) {
  lut.resize(kLutSize);
  for (size_t i = 0; i < samples.size() / 3; ++i) {
    lut.m_data[i] = RgbTriple<int>{samples[3 * i], samples[3 * i + 1], samples[3 * i + 2]};
  }
}

void LookModel::finishUserLutLoad(const std::string& name) {
  neutraliseVideoLook();
  announceUserLutInForce(name);
}

void LookModel::neutraliseVideoLook() {
  for (const CameraImageCore::LookParameterRow& row : CameraImageCore::LookParameterTable::kRows) {
    if (row.part == CameraImageCore::LookPart::kVideoLook || row.part == CameraImageCore::LookPart::kVideoCurve) {
      mImageCore->resetParameter(row.id);
    }
  }
}

void LookModel::announceUserLutInForce(const std::string& name) {
  updateDerivedData();
  lookReloaded();
  mUserLutName = name;
  mUserLutEnabled = true;
  lookReloaded();
  userLutModeChanged(true);
  userLutLoaded(true);
  userLutFileChanged();
}

void LookModel::announceVideoLookInForce() {
  updateDerivedData();
  mUserLutEnabled = false;
  mUserLutName.clear();
  lookReloaded();
  userLutLoaded(false);
  userLutFileChanged();
  userLutModeChanged(false);
}

std::shared_ptr<const std::vector<uint16_t>> LookModel::getUserLutTable() const {
  if (!mUserLutEnabled || !mImageCore->hasUser3DLut()) return nullptr;
  return mUserLutBuffer;
}

void LookModel::restoreUserLut(const std::shared_ptr<const std::vector<uint16_t>>& table, const std::string& name) {
  if (table == getUserLutTable()) return;
  if (!table) {
    mImageCore->clearUser3DLut(CameraImageCore::NodeId::kLookLut);
    replaceUserLutBuffer();
    announceVideoLookInForce();
    return;
  }
  int code = mImageCore->setUser3DLut(CameraImageCore::NodeId::kLookLut, kLutSize, table->data(), 0,
                                      static_cast<int>(mLutMaxValue));
  if (code != 0) {
    throw ErrorValue("Error setting the user 3d Lut. Camera Image Core error code %d", code);
  }
  mUserLutBuffer = table;
  lut3dChanged();
  finishUserLutLoad(name);
}

void LookModel::applyUserLutToCore() {
  if (mLut3d.m_size != kLutSize) {
    throw ErrorValue("The LUT has to have %d interpolation points in each color!", kLutSize);
  }
  const size_t points = static_cast<size_t>(kLutSize) * kLutSize * kLutSize;
  auto buffer = std::make_shared<std::vector<uint16_t>>(3 * points);
  for (size_t i = 0; i < points; ++i) {
    const RgbTriple<int>& p = mLut3d.m_data[i];
    (*buffer)[3 * i] = static_cast<uint16_t>(p.r & 0xFFFF);
    (*buffer)[3 * i + 1] = static_cast<uint16_t>(p.g & 0xFFFF);
    (*buffer)[3 * i + 2] = static_cast<uint16_t>(p.b & 0xFFFF);
  }
  int code = mImageCore->setUser3DLut(CameraImageCore::NodeId::kLookLut, kLutSize, buffer->data(), 0,
                                      static_cast<int>(mLutMaxValue));
  if (code != 0) {
    throw ErrorValue("Error setting the user 3d Lut. Camera Image Core error code %d", code);
  }
  // The core keeps pointing at the new buffer's storage.
  mUserLutBuffer = std::move(buffer);
  lut3dChanged();
}

void LookModel::restageCoreUserLut() {
  // The user LUT alone, not the look node: with a video look on top of the
  // LUT, the look node's sampling would apply that video look twice.
  const bool wasCurrent = derivedDataIsCurrent();
  auto buffer = std::make_shared<std::vector<uint16_t>>(3 * static_cast<size_t>(kLutSize) * kLutSize * kLutSize);
  const int fullScale = static_cast<int>(mLutMaxValue);
  int code = mImageCore->get3DLut16(CameraImageCore::NodeId::kUserLut, kLutSize, buffer->data(), 0, fullScale);
  if (code == 0) {
    code = mImageCore->setUser3DLut(CameraImageCore::NodeId::kLookLut, kLutSize, buffer->data(), 0, fullScale);
  }
  if (code != 0) {
    throw ErrorValue("Error setting the user 3d Lut. Camera Image Core error code %d", code);
  }
  mUserLutBuffer = std::move(buffer);
  // The same table as before: nothing the model derived has changed.
  if (wasCurrent) recordNodeCounters();
  lut3dChanged();
}

void LookModel::storeLutNameInLookFile() {
  if (mUserLutName.empty()) return;
  try {
    std::string name = mUserLutName;
    if (!LutFileName::fits(name)) {
      name = LutFileName::shortened(name);
      messageBoxRequested("The LUT name has been shortened to 64 characters for compatibility reasons.");
    }
    mImageCore->lookFile().setLutFileName(name.c_str(), static_cast<unsigned>(name.size() + 1));
  } catch (...) {
    messageBoxRequested("An error occurred while reading the lut.");
  }
}

void LookModel::replaceUserLutBuffer() {
  const size_t values = 3 * static_cast<size_t>(kLutSize) * kLutSize * kLutSize;
  mUserLutBuffer = std::make_shared<const std::vector<uint16_t>>(values, 0);
}

}  // namespace LMR
