/*
 * Builds the metadata atom that carries a clip's look. build loads a fresh core from the file
 * header and the converter settings, one helper after another, and readAtom takes the finished
 * bytes out. Each look type ends up in that one core, the parameter look by way of a sampled
 * table, and a conversion to another display space rewrites the table found there. The helpers use
 * the member core without creating it, so they work only inside build.
 */
#include "fileio/RawLookAtomBuilder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/cores/cicVestaImageCore.h"
#include "colorcore/cores/cicVideoParameters.h"
#include "colorcore/errors/cicAttempt.h"
#include "colorcore/functions3d/cicLut3D.h"
#include "colorcore/functions3d/cicLutAdapter.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/functions3d/cicMatrixLut.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/RawConverterSettings.h"

namespace Tobel {

namespace cic = CameraImageCore;

namespace {

constexpr int kPipelineLookOnly = 3;
constexpr int kMesh = 33;
// 33 * 33 * 33 grid points of 3 channels make 107811 values. The size_t factor makes the
// multiplication run in size_t.
constexpr size_t kLutValues = size_t{kMesh} * kMesh * kMesh * 3;
constexpr int kFullScale = 0xFFFF;
constexpr int kNoColorSpace = 100;
constexpr int kKeySize = 64;
constexpr unsigned kMaxNoteSize = 1024;
constexpr int kParameterLookNode = 11;
constexpr int kParameterLookToneNode = 8;
constexpr int kParameterLookMaxCode = 4095;
constexpr const char* kAtomKey = "com.kova.kovaraw.lut3d";
constexpr const char* kRegistryPrefix = "com.apple.proapps.colorspace.";

enum LookType { k3dLutLook = 0, kVideoLook = 1, kParameterLook = 2 };

// The settings' colour-space codes as colour-core registry indices.
int registryIndex(int32_t code) {
  switch (code) {
    case 0: return cic::ColorSpaceIndex::kRec1886;
    case 2: return cic::ColorSpaceIndex::kDciP3Gamma26;
    case 10: return cic::ColorSpaceIndex::kRec2020Gamma24;
    case 11: return cic::ColorSpaceIndex::kP3D60Gamma26;
    case 12: return cic::ColorSpaceIndex::kP3D65Gamma26;
    case 13: return cic::ColorSpaceIndex::kRec2100Pq;
    case 14: return cic::ColorSpaceIndex::kRec2100Hlg;
    default: return kNoColorSpace;
  }
}

ErrorValue guarded(int code) {
  if (code == 0) return ErrorValue();
  return ErrorValue("CameraImageCore error %d in WriteOpQt", code);
}

// Look-file setters report refusals by throwing.
template <typename Call>
ErrorValue guardedThrow(Call call) {
  return guarded(cic::cicAttempt(call).code);
}

std::string shortName(const cic::ColorSpaceInfo* space) {
  // A missing space or name gives an empty string, since a std::string may not be built from a
  // null pointer. com.apple.proapps.colorspace.X is shortened to X.
  const std::string name = space != nullptr && space->name() != nullptr ? space->name() : "";
  if (name.compare(0, std::strlen(kRegistryPrefix), kRegistryPrefix) == 0)
    return name.substr(std::strlen(kRegistryPrefix));
  return name;
}

}  // namespace

RawLookAtomBuilder::RawLookAtomBuilder(const KovaRawMeta::KovaFileHeaderV3& header,
                                       const KovaRawMeta::RawConverterSettings& settings)
    : header(header),
      settings(settings),
      targetIndex(registryIndex(settings.getTargetColorSpace())),
      lookIndex(registryIndex(settings.getLookColorSpace())) {}

RawLookAtomBuilder::~RawLookAtomBuilder() = default;

ErrorValue RawLookAtomBuilder::build(std::vector<uint8_t>& atom) {
  atom.clear();
  // Each build starts with a new core, so nothing set for an earlier look carries over.
  core = std::make_unique<cic::NoCamImageCore>(0, kPipelineLookOnly);
  const int32_t target = settings.getTargetColorSpace();
  // A look that is switched off, a processing version other than 5 or one of the target codes 3,
  // 7, 8 and 9 is no failure: the call succeeds with an empty atom.
  const bool displayTarget = target != 3 && target != 7 && target != 8 && target != 9;
  if (!settings.isLookEnabled() || header.u32(KovaRawMeta::HeaderField::kColorProcessingVersion) != 5 ||
      !displayTarget)
    return ErrorValue();
  ErrorValue result = guarded(core->resetLook());
  if (!result.isError)
    result = guarded(core->setParameter(cic::ParameterId::kExposureIndex,
                                        header.u32(KovaRawMeta::HeaderField::kExposureIndex)));
  // With conversion off no look data is loaded and only the target space is set; a target code
  // without an index, such as 1, falls back to the look's space.
  if (!result.isError && !settings.isLookConversionEnabled())
    result = guarded(core->lookFile().setTargetColorSpace(targetIndex != kNoColorSpace ? targetIndex : lookIndex));
  if (!result.isError && settings.isLookConversionEnabled()) result = setLogParameters();
  if (!result.isError && settings.isLookConversionEnabled()) result = setLookByType();
  // The note must come before the conversion: it names the core's present target space as the
  // source, and convertLook replaces that space at its end.
  if (!result.isError) result = setLookNote();
  if (!result.isError && converts()) result = convertLook();
  if (!result.isError) result = readAtom(atom);
  core.reset();
  return result;
}

ErrorValue RawLookAtomBuilder::setLogParameters() {
  // The header's CDL: slope, offset and power per channel, then saturation.
  constexpr int kSaturation = 252, kSlope = 256, kOffset = 268, kPower = 280;
  // Channel 1 reads its slope at byte 256 + 4 = 260, its offset at 272 and its power at 284. The
  // parameter ids of red, green and blue must follow each other for the + c to reach the right
  // one.
  for (int c = 0; c < 3; ++c) {
    const int id[3] = {cic::ParameterId::kCdlOffsetRed + c, cic::ParameterId::kCdlSlopeRed + c,
                       cic::ParameterId::kCdlPowerRed + c};
    const int at[3] = {kOffset + 4 * c, kSlope + 4 * c, kPower + 4 * c};
    for (int i = 0; i < 3; ++i) {
      ErrorValue result = guarded(core->setParameter(id[i], header.f32(at[i])));
      if (result.isError) return result;
    }
  }
  ErrorValue result = guarded(core->setParameter(cic::ParameterId::kCdlSaturation, header.f32(kSaturation)));
  if (result.isError) return result;
  return guarded(core->lookFile().setTargetColorSpace(lookIndex));
}

ErrorValue RawLookAtomBuilder::setLookByType() {
  switch (settings.getLookType()) {
    case k3dLutLook: return set3dLutLook();
    case kParameterLook: return setParameterLook();
    case kVideoLook: {
      cic::VideoParameters block;
      std::memcpy(&block, settings.videoParameters(), sizeof block);
      return guarded(core->setVideoParameters(block));
    }
    default: return ErrorValue();
  }
}

ErrorValue RawLookAtomBuilder::set3dLutLook() {
  const std::vector<uint16_t>& lut = settings.lut3dValues();
  if (lut.empty()) return ErrorValue("3D lut missing");
  if (lut.size() != kLutValues) return ErrorValue("3D lut has wrong size");
  const std::string name = settings.getLutName();
  if (!name.empty()) {
    ErrorValue result = guardedThrow([&] {
      core->lookFile().setLutFileName(name.c_str(), static_cast<unsigned>(name.size()));
    });
    if (result.isError) return result;
  }
  ErrorValue result = guarded(core->setUser3DLut(cic::NodeId::kLookLut, kMesh, lut.data(), 0, kFullScale));
  if (result.isError) return result;
  // The look file data is a NUL-ended key in its first 64 bytes, then the
  // design data; the core keeps both as they are or refuses them.
  const std::vector<uint8_t>& data = settings.lookFileData();
  if (data.empty()) return ErrorValue();
  // The search stops at byte 64, so a key without a NUL takes all 64 bytes. With 100 bytes of data
  // and the first NUL at 3, the key has 3 bytes and the design data is the last 36.
  const auto keyEnd = std::find(data.begin(), data.begin() + std::min<size_t>(data.size(), kKeySize), 0);
  const unsigned designSize = data.size() > kKeySize ? static_cast<unsigned>(data.size() - kKeySize) : 0;
  core->setLutDesignData(designSize != 0 ? data.data() + kKeySize : nullptr, designSize);
  core->setLutDesignDataKey(reinterpret_cast<const char*>(data.data()),
                            static_cast<unsigned>(keyEnd - data.begin()));
  return ErrorValue();
}

ErrorValue RawLookAtomBuilder::setParameterLook() {
  // A second core evaluates the look parameters, its result is sampled into a 33-point table, and
  // core receives that table as if it were a 3D LUT look.
  cic::VestaImageCore legacy(0, kPipelineLookOnly);
  ErrorValue result = guarded(legacy.setParameter(cic::ParameterId::kExposureIndex,
                                                  header.u32(KovaRawMeta::HeaderField::kExposureIndex)));
  if (result.isError) return result;
  uint8_t block[KovaRawMeta::RawConverterSettings::kLookParametersSize];
  settings.getLookParameters(block);
  // The block begins with 13 doubles, 104 bytes, and holds the kind at byte 108; memcpy reads both
  // without alignment demands.
  double p[13];
  std::memcpy(p, block, sizeof p);
  uint32_t kind = 0;
  std::memcpy(&kind, block + 108, sizeof kind);
  // Other kinds set no parameters, so the table below then samples the legacy core with only the
  // exposure index set. Kind 1 also loads the tone curve when there is one.
  if (kind == 1 || kind == 2) {
    if (settings.getLookColorSpace() != 0)
      return ErrorValue("Master color space of processing 4.0 Look has to be rec709");
    result = guarded(legacy.setParameter(cic::ParameterId::kVideoSaturation, p[12]));
    const std::vector<uint16_t>& curve = settings.lookParameterValues();
    if (!result.isError && kind == 1 && !curve.empty())
      result = guarded(legacy.setUserLut(kParameterLookToneNode, curve.data(), static_cast<int>(curve.size()),
                                         kParameterLookMaxCode));
    // Printer lights, then offset, slope and power per channel, each with
    // its value's place in the block.
    namespace pid = cic::ParameterId;
    constexpr int kOrder[12][2] = {
        {pid::kCdlOffsetRed, 0},        {pid::kCdlOffsetGreen, 1},        {pid::kCdlOffsetBlue, 2},
        {pid::kVideoCurveOffsetRed, 6}, {pid::kVideoCurveOffsetGreen, 7}, {pid::kVideoCurveOffsetBlue, 8},
        {pid::kVideoCurveSlopeRed, 3},  {pid::kVideoCurveSlopeGreen, 4},  {pid::kVideoCurveSlopeBlue, 5},
        {pid::kVideoCurvePowerRed, 9},  {pid::kVideoCurvePowerGreen, 10}, {pid::kVideoCurvePowerBlue, 11}};
    for (const auto& [id, index] : kOrder) {
      // Tested at the top so that a failure of the saturation or the curve stops the loop before
      // its first value; the last value is tested after the loop.
      if (result.isError) return result;
      result = guarded(legacy.setParameter(id, p[index]));
    }
    if (result.isError) return result;
  }
  // userLut is a member, so the table given to core lives on after this method returns.
  userLut.assign(kLutValues, 0);
  result = guarded(legacy.get3DLut16(kParameterLookNode, kMesh, userLut.data(), 0, kFullScale));
  if (result.isError) return result;
  return guarded(core->setUser3DLut(cic::NodeId::kLookLut, kMesh, userLut.data(), 0, kFullScale));
}

bool RawLookAtomBuilder::converts() const {
  // The target's registry index must exist and the two codes must differ: target 13 with look 0
  // converts, 0 with 0 does not. setLookNote and build use the same test, so the note reports a
  // conversion only when one is to follow.
  return targetIndex != kNoColorSpace && settings.getTargetColorSpace() != settings.getLookColorSpace() &&
         settings.isLookConversionEnabled();
}

ErrorValue RawLookAtomBuilder::setLookNote() {
  std::string note;
  if (converts()) {
    note = "### Look has been converted by KOVARAWConverter from " + shortName(core->targetColorSpace()) + " to " +
           shortName(core->colorSpace(targetIndex)) + " ###\n" + settings.getLookNote();
    // The cut comes after joining, so the conversion line stays and the end of the user's note is
    // lost beyond 1024 bytes.
    note.resize(std::min<size_t>(note.size(), kMaxNoteSize));
  } else {
    note = settings.getLookNote();
  }
  if (note.empty()) return ErrorValue();
  return guardedThrow(
      [&] { core->lookFile().setLookNote(note.c_str(), static_cast<unsigned>(note.size())); });
}

ErrorValue RawLookAtomBuilder::convertLook() {
  std::vector<uint16_t> lut(kLutValues);
  ErrorValue result = guarded(core->get3DLut16(cic::NodeId::kLookLut, kMesh, lut.data(), 0, kFullScale));
  if (result.isError) return result;
  const cic::DisplayColorSpace* from = core->targetColorSpace();
  const cic::DisplayColorSpace* to = core->colorSpace(targetIndex);
  // The look's signal decoded to light, moved to the target's primaries and
  // encoded with the target's own transfer function.
  cic::Lut3D look;
  look.setTable(kMesh, lut.data(), 0, kFullScale);
  cic::LutAdapter decode;
  decode.setFunctions(from->eotf(true), from->eotf(true), from->eotf(true));
  double m[9];
  from->rgbToRgb(*to, m);
  cic::MatrixLut matrix;
  matrix.setMatrix(m);
  cic::LutAdapter encode;
  encode.setFunctions(to->inverseEotf(true), to->inverseEotf(true), to->inverseEotf(true));
  cic::LutComposite3DSmall chain;
  for (const cic::LutFunc3D* step : std::initializer_list<const cic::LutFunc3D*>{&look, &decode, &matrix, &encode})
    chain.add(step);
  std::vector<uint16_t> converted(kLutValues);
  chain.sample16(kMesh, converted.data(), 0, kFullScale, false);
  // userLut may hold the table made by setParameterLook; it is replaced only when the new one is
  // complete.
  userLut = std::move(converted);
  core->setUser3DLut(cic::NodeId::kLookLut, kMesh, userLut.data(), 0, kFullScale);
  // Set last, because until here the core's target space is the look's own space, which from was
  // read from.
  core->lookFile().setTargetColorSpace(targetIndex);
  return ErrorValue();
}

ErrorValue RawLookAtomBuilder::readAtom(std::vector<uint8_t>& atom) {
  unsigned size = 0;
  // The size is asked for first because the second call writes into a buffer this method must
  // supply. A size of 0 leaves the atom empty without an error.
  ErrorValue result = guarded(core->getMetaDataAtomSize(kAtomKey, size));
  if (result.isError || size == 0) return result;
  atom.resize(size);
  result = guarded(core->getMetaDataAtom(kAtomKey, atom.data()));
  if (result.isError) atom.clear();
  return result;
}

}  // namespace Tobel
