/*
 * Applies edits of a look to an image core and turns the core's state back into look files, atoms
 * and sampled lattices. Operations that return an int code run their work inside cicGuard, so a
 * CicSignal thrown deeper down reaches the caller as a code. A new user 3D LUT or target goes to
 * the colour LUT set first. The normalisation is then derived from it, the look LUT node marked
 * changed and the grey table sampled again. The table in use may be the look file's own copy, so
 * code that empties or refills the look file first makes the set let go of it.
 */
#include "colorcore/cores/cicKova2ImageCore.h"

#include <algorithm>
#include <cstring>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/cores/cicLookAtoms.h"
#include "colorcore/cores/cicVideoParameters.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/functions3d/cicColorConversionFunc.h"
#include "colorcore/functions3d/cicLut3DTables.h"
#include "colorcore/functions3d/cicLutFunc3D.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/spaces/cicHdrColorSpaceNames.h"
#include "colorcore/spaces/cicNacreView.h"
#include "colorcore/spaces/cicVestaLegacyView.h"

namespace CameraImageCore {

namespace {

// A macro rather than a function, so that __LINE__ expands at the place of use and a report names
// that line.
#define K2_WHERE CIC_WHERE("cicKova2ImageCore", __LINE__)

}  // namespace

// The registry comes first because the colour LUT set and the look file both take a reference to
// it. An exception does not leave the constructor: it is reported and the core is marked
// uninitialised, with the members after the failing step still null.
Kova2ImageCore::Kova2ImageCore(int configurationCount, int pipelineType,
                               const NacreParameters& logParameters)
    : CameraImageCore(configurationCount, pipelineType, logParameters) {
  try {
    registry_ = std::make_unique<ColorSpaces>();
    legacyView_ = std::make_unique<VestaLegacyView>();
    nacreView_ = std::make_unique<NacreView>();
    target_ = registry_->colorSpace(ColorSpaceIndex::kRec1886);
    colorLuts_ = std::make_unique<Kova2ColorLuts>(logParameters, *registry_);
    // The target must be known before the grey axis is sampled, since it selects the conversion's
    // source and the video look's path.
    colorLuts_->setTargetColorSpace(target_);
    greyFunction_ = colorLuts_->updateGreyTable();
    lookFile_ = std::make_unique<Kova2LookFile>(*registry_);
    // The listener passes this core's own look file, which is the one object the identity check in
    // setTargetColorSpaceFromLookFile accepts.
    lookFile_->setTargetListener([this] { setTargetColorSpaceFromLookFile(*lookFile_); });
    atoms_ = makeLookAtoms(*this);
  } catch (...) {
    cicReport(K2_WHERE, "initialization of Kova2ImageCore failed");
    setInitialised(false);
  }
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
Kova2ImageCore::~Kova2ImageCore() = default;

// The null test covers a core whose constructor failed before the colour LUT set was made.
bool Kova2ImageCore::hasUser3DLut() const { return colorLuts_ != nullptr && colorLuts_->hasUser3DLut(); }

// findNode is called for its check alone; its result is dropped. Of the 3D-LUT nodes only kLookLut
// then passes, the others give code 4.
void Kova2ImageCore::checkUserLutNode(int node) {
  findNode(node, NodeInfo::k3DLut);
  if (node != NodeId::kLookLut) throw CicSignal(4, K2_WHERE, "Unknown 3dlut node");
}

int Kova2ImageCore::setUser3DLut(int node, int n, const uint16_t* table, int planar,
                                 int fullScale) {
  return cicGuard(K2_WHERE, [&] {
    checkUserLutNode(node);
    // Throws on a bad size, full scale or missing table, which skips the steps below and leaves
    // the previous table with its normalisation in force.
    colorLuts_->setUser3DLut(n, table, planar, fullScale);
    // The display value at the sensor's clip level depends on the table, so gain and offset are
    // derived again before the grey table is refreshed.
    updateVideoNormalisation();
    markNodeChanged(NodeId::kLookLut);
    updateColorLuts(NodeId::kLookLut);
  });
}

int Kova2ImageCore::clearUser3DLut(int node) {
  return cicGuard(K2_WHERE, [&] {
    checkUserLutNode(node);
    colorLuts_->clearUser3DLut();
    // Comes after the set has dropped its pointer, because the table may be the copy that the look
    // file holds.
    lookFile_->clear();
    updateVideoNormalisation();
    markNodeChanged(NodeId::kLookLut);
    updateColorLuts(NodeId::kLookLut);
  });
}

void Kova2ImageCore::getUser3DLutInfo(int& fullScale, int& n, int& planar) const {
  colorLuts_->getUser3DLut(fullScale, n, planar);
}

int Kova2ImageCore::sample3DLutNode16(int node, int n, uint16_t* out, int planar, int fullScale,
                                      bool halfResolution) {
  return cicGuard(K2_WHERE, [&] {
    // The same bounds as every other 3D export: the lattice is sized by n.
    LutFunc3D::checkGridSize(n);
    LutFunc3D::checkFullScale(fullScale);
    findNode(node, NodeInfo::k3DLut);
    // Fetched through the virtual get3DLutNode and used at once: the function is valid only until
    // the next request.
    get3DLutNode(node)->sample16(n, out, planar, fullScale, halfResolution, parallelRows());
  });
}

int Kova2ImageCore::sample3DLutNode(int node, int n, double* out, int planar) {
  return cicGuard(K2_WHERE, [&] {
    LutFunc3D::checkGridSize(n);
    findNode(node, NodeInfo::k3DLut);
    get3DLutNode(node)->sample(n, out, planar, parallelRows());
  });
}

// Version and size are checked before the first value is applied. Older versions pass if the size
// matches exactly. The values go through setParameter one by one; the first non-zero code ends the
// loop, and values set before it stay.
int Kova2ImageCore::setVideoParameters(const VideoParameters& record) {
  return cicGuard(K2_WHERE, [&] {
    if (record.version > VideoParameters::kVersion) {
      throw CicSignal(14, K2_WHERE, "Unknown video parameter metadata version!");
    }
    if (record.size != VideoParameters::kSize) {
      throw CicSignal(3, K2_WHERE, "Illegal size of video parameter buffer!");
    }
    for (int i = 0; i < VideoParameters::kCount; ++i) {
      int code = setParameter(VideoParameters::kIds[i], record.values[i]);
      if (code != 0) return code;
    }
    return 0;
  });
}

int Kova2ImageCore::getVideoParameters(VideoParameters& record) {
  return cicGuard(K2_WHERE, [&] {
    // Starts from a default record, so whatever the caller left in it is gone even when a later
    // getParameter fails.
    record = VideoParameters();
    for (int i = 0; i < VideoParameters::kCount; ++i) {
      double value = 0.0;
      int code = getParameter(VideoParameters::kIds[i], value);
      if (code != 0) return code;
      record.values[i] = static_cast<float>(value);
    }
    return 0;
  });
}

int Kova2ImageCore::setLutDesignData(const void* data, unsigned length) {
  return cicGuard(K2_WHERE, [&] {
    if (length > kMaxDesignDataLength) {
      throw CicSignal(3, K2_WHERE, "Illegal value for length of lut design data!");
    }
    lookFile_->setLutDesignData(data, length);
  });
}

int Kova2ImageCore::setLutDesignDataKey(const char* key, unsigned length) {
  return cicGuard(K2_WHERE, [&] { lookFile_->setLutDesignDataKey(key, length); });
}

const void* Kova2ImageCore::getLutDesignData() const { return lookFile_->lutDesignData(); }
unsigned Kova2ImageCore::getLutDesignDataSize() const { return lookFile_->lutDesignDataSize(); }

// The key returned depends on whether a user 3D LUT is set, so setting or clearing one can change
// the answer. The size query below makes the same call and therefore agrees with it as long as the
// look is unchanged.
const char* Kova2ImageCore::getLutDesignDataKey() {
  unsigned length = 0;
  return lookFile_->lutDesignDataKey(hasUser3DLut(), length);
}

unsigned Kova2ImageCore::getLutDesignDataKeySize() {
  unsigned length = 0;
  lookFile_->lutDesignDataKey(hasUser3DLut(), length);
  return length;
}

// The public call holds the guard and the virtual readLookFileData does the work, so an override
// may throw freely. Size query, writing and the keyed atom calls are split in the same way.
int Kova2ImageCore::readLookFile(const void* buffer, unsigned size) {
  return cicGuard(K2_WHERE, [&] { readLookFileData(buffer, size); });
}

int Kova2ImageCore::getLookDataSize(bool withSettings, unsigned& size) {
  return cicGuard(K2_WHERE, [&] { size = lookDataSize(withSettings); });
}

int Kova2ImageCore::writeLookFile(void* buffer, bool withSettings) {
  return writeLookFile(buffer, withSettings, {});
}

int Kova2ImageCore::writeLookFile(void* buffer, bool withSettings, const std::vector<LookParameter>& substitutes) {
  return cicGuard(K2_WHERE, [&] { writeLookFileData(buffer, withSettings, substitutes); });
}

int Kova2ImageCore::resetLook() {
  return cicGuard(K2_WHERE, [&] {
    resetLookValues();
    // Follows resetLookValues, which releases a table that may belong to the look file.
    lookFile_->reset();
  });
}

void Kova2ImageCore::resetLookValues() {
  // Walks a copy, so that setParameter can alter the core's own parameters while the loop runs.
  for (const Parameter& p : std::vector<Parameter>(updateAllParameters())) {
    if (p.group == Parameter::kLook) setParameter(p.id, p.defaultValue);
  }
  colorLuts_->clearUser3DLut();
  updateVideoNormalisation();
  markNodeChanged(NodeId::kLookLut);
  updateColorLuts(NodeId::kLookLut);
}

int Kova2ImageCore::convert3DLut16ToRec709(int n, const uint16_t* in, int planar, int fullScale,
                                           uint16_t* out) {
  return cicGuard(K2_WHERE, [&] {
    LutFunc3D::checkGridSize(n);
    LutFunc3D::checkFullScale(fullScale);
    const size_t points = static_cast<size_t>(n) * n * n;
    // Compared by name, as in setTargetColorSpaceEntry. A Rec. 1886 target needs no conversion,
    // and the lattice is copied unchanged: for n = 33 that is 35,937 points or 107,811 values.
    if (std::strcmp(target_->name(), colorSpace(ColorSpaceIndex::kRec1886)->name()) == 0) {
      std::copy(in, in + 3 * points, out);
      return;
    }
    ColorConversionFunc toRec709(target_, colorSpace(ColorSpaceIndex::kRec1886));
    toRec709.prepare(false);
    // Distance between the channels of one point; stride is the distance between points. With n =
    // 3 there are 27 points: point 2 lies at 2, 29 and 56 in a planar table, and at 6, 7 and 8 in
    // an interleaved one. The output keeps the input's layout.
    const size_t channel = planar != 0 ? points : 1;
    const size_t stride = planar != 0 ? 1 : 3;
    for (size_t i = 0; i < points; ++i) {
      const size_t at = i * stride;
      double rgb[3];
      toRec709.eval(in[at] / static_cast<double>(fullScale),
                    in[at + channel] / static_cast<double>(fullScale),
                    in[at + 2 * channel] / static_cast<double>(fullScale), rgb[0], rgb[1], rgb[2]);
      for (int c = 0; c < 3; ++c) out[at + c * channel] = toUnsigned16(rgb[c], fullScale);
    }
  });
}

int Kova2ImageCore::reduce3DLut33To17(int n, const uint16_t* in, int planar, uint16_t* out) {
  // The leading :: is needed: inside this class a plain CameraImageCore names the base class, not
  // the namespace, and the member function hides the free function of the same name.
  return cicGuard(K2_WHERE, [&] { ::CameraImageCore::reduce3DLut33To17(n, in, planar, out); });
}

int Kova2ImageCore::swap3DLut16(int n, const uint16_t* in, uint16_t* out) {
  return cicGuard(K2_WHERE, [&] { ::CameraImageCore::swap3DLut16(n, in, out); });
}

int Kova2ImageCore::greyLuminanceCurve16(int n, const uint16_t* lut, int planar, double lutScale,
                                         int count, uint16_t* out, double outScale) {
  return cicGuard(K2_WHERE, [&] {
    ::CameraImageCore::greyLuminanceCurve16(n, lut, planar, lutScale, count, out, outScale);
  });
}

int Kova2ImageCore::inverseGreyValue(double value, int count, const uint16_t* table,
                                     int tableScale, double& result) {
  return cicGuard(K2_WHERE, [&] {
    // Walks the display path backwards: undo the normalisation, scale to table units, find the
    // position in the grey table, then invert the green curve. If inverseNormalisation gives 0.5
    // and tableScale is 65535, the table is searched for 32767.5.
    double scaled = colorLuts_->inverseNormalisation(value) * tableScale;
    result = colorLuts_->inverseGreen(tablePosition(scaled, count, table));
  });
}

int Kova2ImageCore::setMetaDataAtom(const char* key, const void* buffer, unsigned size) {
  return cicGuard(K2_WHERE, [&] { readMetaDataAtom(key, buffer, size); });
}

int Kova2ImageCore::getMetaDataAtomSize(const char* key, unsigned& size) {
  return cicGuard(K2_WHERE, [&] { size = metaDataAtomSize(key); });
}

int Kova2ImageCore::getMetaDataAtom(const char* key, void* buffer) {
  return cicGuard(K2_WHERE, [&] { writeMetaDataAtom(key, buffer); });
}

int Kova2ImageCore::resetMetaDataAtoms() {
  return cicGuard(K2_WHERE, [&] { atoms_->resetAll(); });
}

int Kova2ImageCore::rawAtomTargetColorSpace(const void* buffer, unsigned size, int& index) {
  return cicGuard(K2_WHERE, [&] { index = atoms_->rawTargetColorSpaceIndex(buffer, size); });
}

int Kova2ImageCore::getRawDesignBlock(void* buffer) {
  return cicGuard(K2_WHERE, [&] { atoms_->writeRawDesignBlock(buffer); });
}

int Kova2ImageCore::getRawDesignBlockSize(unsigned& size) {
  return cicGuard(K2_WHERE, [&] { size = atoms_->rawDesignBlockSize(); });
}

int Kova2ImageCore::setRawDesignBlock(const void* data, unsigned length) {
  return cicGuard(K2_WHERE, [&] { atoms_->setRawDesignBlock(data, length); });
}

void Kova2ImageCore::readMetaDataAtom(const char* key, const void* buffer, unsigned size) {
  atoms_->read(key, buffer, size);
}

unsigned Kova2ImageCore::metaDataAtomSize(const char* key) { return atoms_->size(key); }

void Kova2ImageCore::writeMetaDataAtom(const char* key, void* buffer) { atoms_->write(key, buffer); }

// Null also when the constructor failed before the registry was made.
const DisplayColorSpace* Kova2ImageCore::colorSpace(int index) const {
  return registry_ != nullptr ? registry_->colorSpace(index) : nullptr;
}

void Kova2ImageCore::setTargetColorSpaceFromLookFile(const Kova2LookFile& file) {
  // Compares addresses, so another look file with equal contents is refused too. The throw is not
  // guarded here and reaches the caller.
  if (&file != lookFile_.get()) {
    throw CicSignal(18, K2_WHERE, "Illegal call! Only possible with Look File of this core");
  }
  setTargetColorSpaceEntry(file.targetColorSpace());
}

bool Kova2ImageCore::isTargetStandardRange() const {
  return !target_->hasName(kRec2100PqName, 0) && !target_->hasName(kRec2100HlgName, 0);
}

void Kova2ImageCore::setTargetColorSpaceEntry(const DisplayColorSpace* entry) {
  // A null entry or one with the current target's name is ignored, which spares the recomputation
  // below.
  if (entry == nullptr || std::strcmp(entry->name(), target_->name()) == 0) return;
  // Must precede the hook, which hands target_ to the colour LUT set; the normalisation after it
  // already needs the new target.
  target_ = entry;
  onTargetColorSpaceChanged();
  markNodeChanged(NodeId::kLookLut);
  updateVideoNormalisation();
  updateColorLuts(NodeId::kLookLut);
}

// An override that does not pass the target on leaves the colour LUT set converting from the old
// one.
void Kova2ImageCore::onTargetColorSpaceChanged() { colorLuts_->setTargetColorSpace(target_); }

const LutFunc3D* Kova2ImageCore::get3DLutNode(int node) { return colorLuts_->lut3DFunc(node); }

// Routes the base class's requests through get3DLutNode, so one override there serves them and the
// sampling calls above.
const LutFunc3D* Kova2ImageCore::lut3DFunc(int node) { return get3DLutNode(node); }

void Kova2ImageCore::readLookFileData(const void* buffer, unsigned size) {
  // A refused file changes nothing.
  const Kova2LookFile::Image image = lookFile_->validate(buffer, size);
  // The look lets go of the user 3D LUT before the look file releases the
  // copy of an earlier file that the look may still be using.
  resetLookValues();
  // Replaces the file's copy of the table, which the new look values then point into; hence it
  // sits between the reset and applyLookValues.
  lookFile_->take(image);
  applyLookValues(lookFile_->values());
  // Returns at once if the target already has this name, for instance because the listener has
  // switched it.
  setTargetColorSpaceEntry(lookFile_->targetColorSpace());
}

void Kova2ImageCore::applyLookValues(const LookValues& values) {
  // The table is the look file's copy, which stays until its next read.
  if (values.lut != nullptr) setUser3DLut(NodeId::kLookLut, values.meshSize, values.lut, 0, 65535);
  // Out-of-range values are clamped, unknown ids reported and skipped.
  for (const LookParameter& p : values.parameters) setParameterClamped(p.id, p.value);
}

// Only the presence of a user 3D LUT counts, not its size, because writing always brings the table
// to kMeshSize.
unsigned Kova2ImageCore::lookDataSize(bool withSettings) {
  return lookFile_->fileSize(static_cast<unsigned>(countStoredParameters(withSettings)),
                             hasUser3DLut());
}

void Kova2ImageCore::writeLookFileData(void* buffer, bool withSettings,
                                       const std::vector<LookParameter>& substitutes) {
  LookValues values;
  for (const Parameter& p : updateAllParameters()) {
    if (!p.isStored(withSettings)) continue;
    LookParameter stored{p.id, static_cast<float>(p.value)};
    // A substitute takes effect only if its id is among the stored parameters. With the same id
    // listed twice, the later value wins.
    for (const LookParameter& substitute : substitutes) {
      if (substitute.id == p.id) stored.value = substitute.value;
    }
    values.parameters.push_back(stored);
  }
  // Declared outside the branch because values.lut may point into it until the file is written.
  std::vector<uint16_t> sampled;
  if (hasUser3DLut()) {
    values.meshSize = Kova2LookFile::kMeshSize;
    values.lut = user3DLutForLookFile(sampled);
  }
  lookFile_->write(buffer, values);
}

const uint16_t* Kova2ImageCore::user3DLutForLookFile(std::vector<uint16_t>& sampled) {
  int fullScale = 0;
  int n = 0;
  int planar = 1;
  getUser3DLutInfo(fullScale, n, planar);
  const uint16_t* table = colorLuts_->user3DLutTable();
  // Sampling a table of the file's form at its own lattice points gives the
  // table back: hand it over as it is.
  if (n == Kova2LookFile::kMeshSize && planar == 0 && fullScale == 65535 && table != nullptr) {
    return table;
  }
  const int mesh = Kova2LookFile::kMeshSize;
  sampled.resize(static_cast<size_t>(3) * mesh * mesh * mesh);
  // Samples the user LUT node, so the file receives the table without the rest of the look. This
  // call reports by code, which is thrown again to stop the writing.
  int code = get3DLut16(NodeId::kUserLut, mesh, sampled.data(), 0, 65535);
  if (code != 0) throw CicSignal(code, K2_WHERE, "Error by sampling the user 3d lut!");
  // The pointer belongs to the caller's vector and holds as long as that is neither resized nor
  // destroyed.
  return sampled.data();
}

bool Kova2ImageCore::setExposureIndex(double exposureIndex) {
  return colorLuts_->setExposureIndex(exposureIndex);
}

// The node is ignored here. The grey function is cached for greyFunction(), so this must run after
// a change that moves the look LUT's grey axis.
const LutFunc* Kova2ImageCore::updateColorLuts(int) {
  greyFunction_ = colorLuts_->updateGreyTable();
  return greyFunction_;
}

void Kova2ImageCore::storeParameter(int id, double value) { findParameter(id).value = value; }

void Kova2ImageCore::updateVideoNormalisation() {
  double gain = 1.0;
  double offset = 0.0;
  colorLuts_->computeNormalisation(gain, offset);
  // Gain and offset are kept as parameters, from which computeGainOffset later reads them for the
  // normalisation node.
  storeParameter(ParameterId::kNormalisationGain, gain);
  storeParameter(ParameterId::kNormalisationOffset, offset);
  // An exact comparison: only gain 1.0 with offset 0.0 leaves values as they are and lets the node
  // be skipped.
  setNodeBypassed(NodeId::kNormalisation, gain == 1.0 && offset == 0.0);
  const Nacre& nacre = colorLuts_->nacre();
  // The legacy view's range ends at full code at most: a MaxValue of 1.2 gives 1.0, one of 0.9
  // stays 0.9.
  legacyView_->setInputRange(nacre.parameters().encodingBlack, std::min(1.0, nacre.maxValue()));
}

void Kova2ImageCore::onParameterChanged(Parameter&, double) {}

void Kova2ImageCore::onConfigurationChanged(int) {
  // Brought up to date first, as the tint is read for the gains below.
  updateParameter(ParameterId::kTint);
  // A found temperature of 0 or less means there is nothing to derive gains from; the stored ones
  // then stay and only the camera matrix is marked.
  if (findParameter(ParameterId::kFoundColorTemperature).value > 0.0) {
    setTemperatureGains(findParameter(ParameterId::kFoundColorTemperature).value,
                        findParameter(ParameterId::kTint).value);
    markNodeChanged(NodeId::kWhiteBalanceGains);
  }
  markNodeChanged(NodeId::kCameraMatrix);
}

// Stores red and blue gains, and the same temperature under both temperature ids. Nothing is
// notified, so the caller marks the white balance node itself, as onConfigurationChanged does.
void Kova2ImageCore::setTemperatureGains(double temperature, double tint) {
  double gainR = 1.0;
  double gainB = 1.0;
  gainsFromTemperature(temperature, tint, gainR, gainB);
  storeParameter(ParameterId::kGainRed, gainR);
  storeParameter(ParameterId::kGainBlue, gainB);
  storeParameter(ParameterId::kFoundColorTemperature, temperature);
  storeParameter(ParameterId::kColorTemperature, temperature);
}

// The normalisation applies one gain and offset to all three channels. For a node other than these
// two, out is left untouched.
void Kova2ImageCore::computeGainOffset(int node, GainOffset* out) {
  if (node == NodeId::kWhiteBalanceGains) {
    whiteBalanceGains(out);
  } else if (node == NodeId::kNormalisation) {
    for (int c = 0; c < 3; ++c) {
      out->gain[c] = findParameter(ParameterId::kNormalisationGain).value;
      out->offset[c] = findParameter(ParameterId::kNormalisationOffset).value;
    }
  }
}

}  // namespace CameraImageCore
