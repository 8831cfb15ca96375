// XML camera looks of the older camera family as user 3D LUTs.
#include <cmath>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/cores/cicVestaImageCore.h"
#include "luts/VestaLookFile.h"

namespace LMR {

namespace {

namespace Id = CameraImageCore::ParameterId;

constexpr int kLookPipeline = 3;
constexpr int kFunctionNode = 11;
constexpr int kToneMapNode = 8;
constexpr int kToneMapMaxValue = 4095;
// Three 16-bit codes for each mesh point; applyXmlLookAsUserLut refuses a buffer of another size.
constexpr size_t kUserLutBytes = 3 * sizeof(uint16_t) * LookModel::kLutSize * LookModel::kLutSize * LookModel::kLutSize;

void copyTriple(void (VestaLookFile::*get)(double&, double&, double&) const, const VestaLookFile& file,
                double out[3]) {
  (file.*get)(out[0], out[1], out[2]);
}

}  // namespace

// Only fills the mXml members. The look in force stays as it is until applyXmlLookAsUserLut
// renders these values.
ErrorValue LookModel::loadXmlLook(const std::string& path) {
  mXmlFilePath = path;
  VestaLookFile file;
  const ErrorValue loaded = file.load(path);
  if (loaded.isError) return ErrorValue("ERROR while loading xml-file: %s", loaded.message.c_str());
  mXmlSaturation = file.getSaturation();
  copyTriple(&VestaLookFile::getPower, file, mXmlPower);
  copyTriple(&VestaLookFile::getOffset, file, mXmlOffset);
  copyTriple(&VestaLookFile::getSlope, file, mXmlSlope);
  copyTriple(&VestaLookFile::getPrinterLight, file, mXmlPrinterLight);
  int rows = 0;
  int columns = 0;
  const unsigned short* table = file.getToneMapLut(rows, columns);
  mXmlToneMapRows = rows;
  mXmlToneMapColumns = columns;
  mXmlHasToneMap = table != nullptr && rows > 0;
  if (mXmlHasToneMap) {
    // The model keeps its own rows * columns values, because file ends with this function while
    // rendering comes later.
    mXmlToneMap.assign(table, table + static_cast<size_t>(rows) * columns);
  } else {
    mXmlToneMap.clear();
  }
  return ErrorValue();
}

// The table is rendered from the values loadXmlLook kept; of the caller's buffer only the size is
// checked.
ErrorValue LookModel::applyXmlLookAsUserLut(const void*, size_t size, const std::string&) {
  try {
    // Read from the look in force at each call, so the same XML file can render differently after
    // a change of exposure index. The cast drops a fraction: 800.9 becomes 800.
    mXmlExposureIndex = static_cast<int>(readParameter(Id::kExposureIndex, "noCamExposureIndex"));
    if (size != kUserLutBytes) return ErrorValue("wrong buffersize");
    Lut3d lut;
    ErrorValue result = renderXmlLook(lut);
    if (result.isError) return result;
    // Reached only with a complete table, so a failed rendering leaves the user LUT in force
    // alone. When the core refuses the table, installUserLut puts mLut3d back and throws; the
    // ErrorValue caught below becomes the return value.
    installUserLut(lut, "LUT from xml-File");
    return ErrorValue();
  } catch (const ErrorValue& error) {
    return error;
  }
}

// Renders on a core of its own, so the parameters set here never reach mImageCore.
ErrorValue LookModel::renderXmlLook(Lut3d& lut) const {
  CameraImageCore::VestaImageCore core(0, kLookPipeline);
  struct Setting {
    int id;
    double value;
  };
  // The order counts: entries 0 and 1 are set before the tone table, the rest after it. A new
  // entry belongs behind the first two.
  const Setting settings[] = {
      {Id::kExposureIndex, static_cast<double>(mXmlExposureIndex)},
      {Id::kVideoSaturation, mXmlSaturation},
      {Id::kCdlOffsetRed, mXmlPrinterLight[0]},
      {Id::kCdlOffsetGreen, mXmlPrinterLight[1]},
      {Id::kCdlOffsetBlue, mXmlPrinterLight[2]},
      {Id::kVideoCurveOffsetRed, mXmlOffset[0]},
      {Id::kVideoCurveOffsetGreen, mXmlOffset[1]},
      {Id::kVideoCurveOffsetBlue, mXmlOffset[2]},
      {Id::kVideoCurveSlopeRed, mXmlSlope[0]},
      {Id::kVideoCurveSlopeGreen, mXmlSlope[1]},
      {Id::kVideoCurveSlopeBlue, mXmlSlope[2]},
      {Id::kVideoCurvePowerRed, mXmlPower[0]},
      {Id::kVideoCurvePowerGreen, mXmlPower[1]},
      {Id::kVideoCurvePowerBlue, mXmlPower[2]},
  };
  for (const Setting& setting : settings) {
    // All values are checked before the first one is set; infinities are refused as well as NaN.
    if (!std::isfinite(setting.value)) return ErrorValue("The XML look holds a value that is not a number.");
  }
  // The tone table goes in after the saturation, as the camera sets it up.
  int code = core.setParameter(settings[0].id, settings[0].value);
  // From here on each step runs only while code is 0, so the error reported at the end is that of
  // the first failed call.
  if (code == 0) code = core.setParameter(settings[1].id, settings[1].value);
  if (code == 0 && mXmlHasToneMap) {
    code = core.setUserLut(kToneMapNode, mXmlToneMap.data(), mXmlToneMapRows, kToneMapMaxValue);
  }
  for (size_t i = 2; code == 0 && i < std::size(settings); ++i) {
    code = core.setParameter(settings[i].id, settings[i].value);
  }
  std::vector<uint16_t> samples(3 * static_cast<size_t>(kLutSize) * kLutSize * kLutSize);
  // Sampled over 0 to kLutMaxValue, the same range applyUserLutToCore later declares to the core,
  // so the codes need no rescaling.
  if (code == 0) code = core.get3DLut16(kFunctionNode, kLutSize, samples.data(), 0, static_cast<int>(kLutMaxValue));
  if (code != 0) return ErrorValue("The XML look could not be rendered. Camera Color Core Error Code: %d", code);
  lutFromSamples(samples, lut);
  return ErrorValue();
}

}  // namespace LMR
