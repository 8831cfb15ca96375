/*
 * Holds one look in a camera colour core and mirrors what the core derives from it: the CDL
 * matrix, the CDL LUTs, the 3D LUT and the normalisation. A checked edit compares the new values
 * with the core's and announces differences, then writes them, then calls updateDerivedData, which
 * re-reads just the nodes whose change counts moved. Reading the matrix or either kind of LUT
 * raises the modified flag, so the flag follows the derived data rather than the setters.
 * markSaved and compareWithSavedLook settle it against the bytes of a look file.
 */
#include "app/look/LookModel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/cores/cicNoCamImageCore.h"

namespace LMR {

namespace {

namespace Id = CameraImageCore::ParameterId;
namespace Node = CameraImageCore::NodeId;

constexpr int kConfigurationCount = 1;
constexpr int kLookPipeline = 3;
// The core's code for a value outside a parameter's range.
constexpr int kOutOfRange = 3;

namespace Table = CameraImageCore::LookParameterTable;

// The ids stand in the order of an Rgb value, red first, because setTriple and getTriple pair them
// with the values by index.
constexpr std::array<unsigned, 3> kSlopeIds = Table::tripleIds(Id::kCdlSlopeRed);
constexpr std::array<unsigned, 3> kOffsetIds = Table::tripleIds(Id::kCdlOffsetRed);
constexpr std::array<unsigned, 3> kPowerIds = Table::tripleIds(Id::kCdlPowerRed);

// The name the look table gives a parameter; an id outside it goes by its
// number.
std::string nameOf(unsigned id) {
  const CameraImageCore::LookParameterRow* row = Table::find(static_cast<int>(id));
  return row ? row->name : std::to_string(id);
}

// Being noreturn, it can end a failed branch on its own; callers need no return after it.
[[noreturn]] void throwSetError(const std::string& name, int code) {
  throw ErrorValue("Error setting the parameter %s. Camera Color Core Error Code: %d", name.c_str(), code);
}

}  // namespace

LookModel::LookModel(ThreadPool* pool)
    : mImageCore(std::make_unique<CameraImageCore::NoCamImageCore>(kConfigurationCount, kLookPipeline)) {
  if (pool) mImageCore->setThreadPool(pool, pool->workerCount());
  // 33 points per axis make 33 * 33 * 33 = 35937 RGB entries in each of the three tables.
  mLut3d.resize(kLutSize);
  mUserLutBackup.resize(kLutSize);
  mCalibrationLut.resize(kLutSize);
  // readCdlLuts lets the core write straight into this buffer, so it must have its full size
  // first: 3 * 65536 = 196608 values.
  mCdlLuts.assign(3 * static_cast<size_t>(mCdlLutSize), 0);
  replaceUserLutBuffer();

  // Taken before the first reads, so that a later updateDerivedData re-reads a node only if its
  // count has moved since this point.
  recordNodeCounters();

  // The lambda holds this. The scoped connection is the last member declared, so it is destroyed
  // first and the slot is gone before the rest of the model.
  mLutNameConnection = userLutModeChanged.connect([this](bool) { storeLutNameInLookFile(); });

  readCdlMatrix();
  readCdlLuts();
  readLut3d();
  lookReloaded();
  readNormalization();
  readBlackGammaKnee();
  lut3dChanged();
  markModified();

  // The reads above raised the flag, but a new look has no unsaved changes. With the flag cleared
  // directly, markSaved records the bytes and finds nothing to announce.
  mModified = false;
  mLookDataSize = 0;
  readLookData();
  markSaved();
}

// Defaulted here and not in the header, where NoCamImageCore is only declared: the unique_ptr
// needs the complete type to delete the core.
LookModel::~LookModel() = default;

void LookModel::setSlope(const Rgb& values) { setTriple(kSlopeIds.data(), values); }
void LookModel::setOffset(const Rgb& values) { setTriple(kOffsetIds.data(), values); }
void LookModel::setPower(const Rgb& values) { setTriple(kPowerIds.data(), values); }

void LookModel::setSaturation(double value) { setParameter(Id::kCdlSaturation, value, nameOf(Id::kCdlSaturation)); }

void LookModel::getSlope(double values[3]) { getTriple(kSlopeIds.data(), values); }
void LookModel::getOffset(double values[3]) { getTriple(kOffsetIds.data(), values); }
void LookModel::getPower(double values[3]) { getTriple(kPowerIds.data(), values); }

void LookModel::getSaturation(double& value) { value = getLookParameter(Id::kCdlSaturation); }

// These video setters skip checkChanged, so they raise no parameterChangeMarker, parameterChanged
// or lookEdited. They still run updateDerivedData, which can set the modified flag.
void LookModel::setBlackGamma(double value) { setWithoutCheck(Id::kBlackGamma, value); }
void LookModel::setGamma(double value) { setWithoutCheck(Id::kVideoGamma, value); }
void LookModel::setKnee(double value) { setWithoutCheck(Id::kKnee, value); }
void LookModel::setRedSaturation(double value) { setWithoutCheck(Id::kSaturationRed, value); }
void LookModel::setYellowSaturation(double value) { setWithoutCheck(Id::kSaturationYellow, value); }
void LookModel::setGreenSaturation(double value) { setWithoutCheck(Id::kSaturationGreen, value); }
void LookModel::setCyanSaturation(double value) { setWithoutCheck(Id::kSaturationCyan, value); }
void LookModel::setBlueSaturation(double value) { setWithoutCheck(Id::kSaturationBlue, value); }
void LookModel::setMagentaSaturation(double value) { setWithoutCheck(Id::kSaturationMagenta, value); }
void LookModel::setVideoSaturation(double value) { setWithoutCheck(Id::kVideoSaturation, value); }

void LookModel::getBlackGamma(double& value) { value = getLookParameter(Id::kBlackGamma); }
void LookModel::getGamma(double& value) { value = getLookParameter(Id::kVideoGamma); }
void LookModel::getKnee(double& value) { value = getLookParameter(Id::kKnee); }
void LookModel::getRedSaturation(double& value) { value = getLookParameter(Id::kSaturationRed); }
void LookModel::getYellowSaturation(double& value) { value = getLookParameter(Id::kSaturationYellow); }
void LookModel::getGreenSaturation(double& value) { value = getLookParameter(Id::kSaturationGreen); }
void LookModel::getCyanSaturation(double& value) { value = getLookParameter(Id::kSaturationCyan); }
void LookModel::getBlueSaturation(double& value) { value = getLookParameter(Id::kSaturationBlue); }
void LookModel::getMagentaSaturation(double& value) { value = getLookParameter(Id::kSaturationMagenta); }
void LookModel::getVideoSaturation(double& value) { value = getLookParameter(Id::kVideoSaturation); }

double LookModel::getLookParameter(unsigned id) { return readParameter(id, nameOf(id)); }

// The change check sees every value before any of them goes into the core,
// and the derived data follow once for the whole edit.
void LookModel::setLookParameters(std::span<const unsigned> ids, std::span<const double> values, bool checked) {
  // The core's range test lets NaN through: refuse before anything is announced.
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!std::isfinite(values[i])) throwSetError(nameOf(ids[i]), kOutOfRange);
  }
  if (checked) {
    for (size_t i = 0; i < ids.size(); ++i) checkChanged(ids[i], nameOf(ids[i]), values[i]);
  }
  for (size_t i = 0; i < ids.size(); ++i) setInCore(ids[i], values[i], nameOf(ids[i]));
  updateDerivedData();
}

void LookModel::setParameter(unsigned id, double value, const std::string& name) {
  // The core's range test lets NaN through: refuse before anything is announced.
  if (!std::isfinite(value)) throwSetError(name, kOutOfRange);
  // Has to come before the write: it compares with the value the core still holds, and after
  // setInCore old and new would agree.
  checkChanged(id, name, value);
  setInCore(id, value, name);
  updateDerivedData();
}

void LookModel::getParameter(unsigned id, double& value, const std::string& name) { value = readParameter(id, name); }

// The mirrors and the recorded node counts stay as they were, so a later updateDerivedData picks
// up whatever this write changed in the nodes.
void LookModel::setParameterQuietly(unsigned id, double value, const std::string& name) {
  if (!std::isfinite(value)) throwSetError(name, kOutOfRange);
  setInCore(id, value, name);
}

// The exposure index comes with the clip: it is no edit of the look, so a
// saved look stays saved and unsaved edits stay unsaved (and marked).
void LookModel::setExposureIndex(unsigned exposureIndex) {
  // Remembered up front because updateDerivedData may set mModified when the new index moves a
  // node.
  const bool unsaved = mModified;
  int code = mImageCore->setParameter(Id::kExposureIndex, static_cast<double>(exposureIndex));
  if (code != 0) {
    throw ErrorValue("Error setting the exposure index. Camera Color Core Error Code: %d", code);
  }
  updateDerivedData();
  if (unsaved) return;
  // Records the bytes with the new index in them, so that a later compareWithSavedLook does not
  // take the index for an edit.
  markSaved();
  clearChangeMarkers();
}

void LookModel::checkChanged(unsigned id, const std::string& name, double value) {
  double current = readParameter(id, name);
  // A NaN on either side compares unequal and so counts as a change.
  if (current == value) return;
  // Slots called from here still find the old value in the core. The modified flag is not touched;
  // that is left to the reads in updateDerivedData.
  parameterChangeMarker(id, true);
  parameterChanged();
  lookEdited();
}

void LookModel::updateDerivedData() {
  // Raised on every call, even if no node moved, and before the re-reads: its slots still see the
  // previous mirrors. Slots that need the new ones belong on derivedDataUpdated.
  lookChanged();
  int count = mImageCore->getNodeChangeCount(Node::kCdlSaturation);
  if (count != mCdlMatrixCount) {
    readCdlMatrix();
    // Stored only after the read succeeded. If the read throws, the old count stays and the next
    // call tries again. With 4 recorded and 5 reported, the matrix is read and 5 is kept; the next
    // call finds 5 and skips it.
    mCdlMatrixCount = count;
  }
  count = mImageCore->getNodeChangeCount(Node::kCdlPreLuts);
  if (count != mCdlLutsCount) {
    readCdlLuts();
    mCdlLutsCount = count;
  }
  count = mImageCore->getNodeChangeCount(Node::kLookLut);
  if (count != mLut3dCount) {
    readLut3d();
    mLut3dCount = count;
  }
  count = mImageCore->getNodeChangeCount(Node::kNormalisation);
  if (count != mNormalizationCount) {
    readNormalization();
    mNormalizationCount = count;
  }
  derivedDataUpdated();
}

void LookModel::readCdlMatrix() {
  // Read into a local array first, so a core failure leaves the mirrored matrix whole.
  double matrix[9];
  int code = mImageCore->getMatrix(Node::kCdlSaturation, matrix);
  if (code != 0) throw ErrorValue("Error getting the Cdl Matrix. Camera Image Core error code: %d", code);
  std::copy(matrix, matrix + 9, mCdlMatrix);
  cdlMatrixChanged();
  markModified();
}

void LookModel::readCdlLuts() {
  int code = mImageCore->getRgbLut16(Node::kCdlPreLuts, static_cast<int>(mCdlLutSize), mCdlLuts.data(), false,
                                     static_cast<int>(mLutMaxValue));
  if (code != 0) throw ErrorValue("Error getting the Cdl Luts. Camera Image Core error code: %d", code);
  cdlLutsChanged();
  markModified();
}

void LookModel::readLut3d() {
  const int n = mLut3d.m_size;
  // The cast comes first so that the whole product is computed in size_t. For 33 points it gives 3
  // * 35937 = 107811 samples.
  std::vector<uint16_t> samples(3 * static_cast<size_t>(n) * n * n);
  int code = mImageCore->get3DLut16(Node::kLookLut, n, samples.data(), 0, static_cast<int>(mLutMaxValue));
  if (code != 0) throw ErrorValue("Error getting the 3d Lut. Camera Image Core error code %d", code);
  for (size_t i = 0; i < samples.size() / 3; ++i) {
    // Three consecutive samples form one entry: i = 1 takes samples 3, 4 and 5. The order of the
    // grid points stays the core's.
    mLut3d.m_data[i] = {samples[3 * i], samples[3 * i + 1], samples[3 * i + 2]};
  }
  lut3dChanged();
  markModified();
}

// Unlike the other three reads, this one does not mark the look modified.
void LookModel::readNormalization() {
  CameraImageCore::GainOffset values;
  int code = mImageCore->getGainOffset(Node::kNormalisation, &values);
  if (code != 0) {
    throw ErrorValue("Error getting the normalization gain and offset. Camera Image Core error code %d", code);
  }
  std::copy(values.gain, values.gain + 3, mNormGain);
  std::copy(values.offset, values.offset + 3, mNormOffset);
  normalizationChanged();
}

// The pointer leads into the model's own buffer, which the next readCdlLuts overwrites in place; a
// caller that needs lasting values must copy them.
CdlLutInfo LookModel::getCdlLuts() const { return CdlLutInfo{mCdlLuts.data(), mCdlLutSize, mLutMaxValue, 0}; }

void LookModel::getCdlMatrix(double matrix[9]) const { std::copy(mCdlMatrix, mCdlMatrix + 9, matrix); }

void LookModel::getNormalization(double gain[3], double offset[3]) const {
  std::copy(mNormGain, mNormGain + 3, gain);
  std::copy(mNormOffset, mNormOffset + 3, offset);
}

void LookModel::setModified(bool modified) {
  if (!modified) {
    markSaved();
    clearChangeMarkers();
    return;
  }
  markModified();
}

void LookModel::compareWithSavedLook() {
  // Starts as true so that the caught error below ends in the changed state.
  bool differs = true;
  try {
    differs = lookFileBytes(false) != mSavedLookData;
  } catch (const ErrorValue&) {
    // A look the core cannot write stays marked changed.
  }
  // Works in both directions: an edit taken back by hand clears the flag again. Change markers are
  // left alone.
  if (differs == mModified) return;
  mModified = differs;
  modifiedChanged();
}

void LookModel::restoreSavedLookData(const std::vector<char>& data) {
  mSavedLookData = data;
  compareWithSavedLook();
}

void LookModel::setParameterChangeMarker(unsigned id, bool changed) { parameterChangeMarker(id, changed); }

void LookModel::setUserLutChangeMarker(bool changed) { userLutChangeMarker(changed); }

void LookModel::setTriple(const unsigned ids[3], const Rgb& values) { setLookParameters({ids, 3}, values, true); }

// The spans point at this call's own parameters, which is enough because setLookParameters
// finishes with them before it returns.
void LookModel::setWithoutCheck(unsigned id, double value) { setLookParameters({&id, 1}, {&value, 1}, false); }

void LookModel::setInCore(unsigned id, double value, const std::string& name) {
  int code = mImageCore->setParameter(static_cast<int>(id), value);
  if (code != 0) throwSetError(name, code);
}

double LookModel::readParameter(unsigned id, const std::string& name) {
  double value = 0;
  int code = mImageCore->getParameter(static_cast<int>(id), value);
  if (code != 0) {
    throw ErrorValue("Error getting the parameter %s. Camera Color Core Error Code: %d", name.c_str(), code);
  }
  return value;
}

void LookModel::getTriple(const unsigned ids[3], double values[3]) {
  for (int i = 0; i < 3; ++i) values[i] = getLookParameter(ids[i]);
}

void LookModel::markModified() {
  if (mModified) return;
  mModified = true;
  modifiedChanged();
}

void LookModel::markSaved() {
  try {
    // Done before the flag is tested, so an unmodified look gets its saved bytes refreshed too.
    mSavedLookData = lookFileBytes(false);
  } catch (const ErrorValue&) {
    mSavedLookData.clear();
  }
  if (!mModified) return;
  mModified = false;
  modifiedChanged();
}

// Clears by group; no parameterChangeMarker is raised for single parameters.
void LookModel::clearChangeMarkers() {
  cdlChangeMarker(false);
  videoChangeMarker(false);
  userLutChangeMarker(false);
}

// Compares counts only and reads nothing, so it can be asked without raising a signal or changing
// the mirrors.
bool LookModel::derivedDataIsCurrent() const {
  return mImageCore->getNodeChangeCount(Node::kCdlSaturation) == mCdlMatrixCount &&
         mImageCore->getNodeChangeCount(Node::kCdlPreLuts) == mCdlLutsCount &&
         mImageCore->getNodeChangeCount(Node::kLookLut) == mLut3dCount &&
         mImageCore->getNodeChangeCount(Node::kNormalisation) == mNormalizationCount;
}

// Declares the mirrors current without reading them. Unless they are read alongside,
// updateDerivedData would skip nodes whose mirrored values are old.
void LookModel::recordNodeCounters() {
  mCdlMatrixCount = mImageCore->getNodeChangeCount(Node::kCdlSaturation);
  mCdlLutsCount = mImageCore->getNodeChangeCount(Node::kCdlPreLuts);
  mLut3dCount = mImageCore->getNodeChangeCount(Node::kLookLut);
  mNormalizationCount = mImageCore->getNodeChangeCount(Node::kNormalisation);
}

// Slot 0 takes the black gamma, slot 1 the knee. No signal is raised and the modified flag stays
// as it is.
void LookModel::readBlackGammaKnee() {
  mImageCore->getParameter(Id::kBlackGamma, mBlackGammaKnee[0]);
  mImageCore->getParameter(Id::kKnee, mBlackGammaKnee[1]);
}

}  // namespace LMR
