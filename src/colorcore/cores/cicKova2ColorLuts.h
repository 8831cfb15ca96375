#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/curves/cicLut.h"
#include "colorcore/curves/cicLutComposite.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/curves/cicLutFuncTriple.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/functions3d/cicColorConversionFunc.h"
#include "colorcore/functions3d/cicKova2VideoLookTransform.h"
#include "colorcore/functions3d/cicKova2VideoLut.h"
#include "colorcore/functions3d/cicLutAdapter.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/functions3d/cicMatrixLut.h"
#include "colorcore/functions3d/cicVestaLegacyLook.h"

namespace CameraImageCore {

class ColorSpaces;
class Lut3D;

// Every colour function of a look held by a second-generation image core:
// the log encoding, the CDL curves and saturation matrix, the video look and
// its transform after a user 3D LUT, the legacy look, the video normalisation,
// the user 3D LUT and the conversion from the target back to Rec. 709. It
// turns look-parameter changes into changes of these objects and assembles
// the 3D functions of the core's 3D-LUT nodes; the core marks nodes changed.
class Kova2ColorLuts {
 public:
  static constexpr int kGreyTableSize = 33;

  // The registry belongs to the owning core and must outlive the set.
  Kova2ColorLuts(const NacreParameters& parameters, const ColorSpaces& registry);
  ~Kova2ColorLuts();
  Kova2ColorLuts(const Kova2ColorLuts&) = delete;
  Kova2ColorLuts& operator=(const Kova2ColorLuts&) = delete;

  // Whether the log curve changed.
  bool setExposureIndex(double value);
  // The log curve's new MaxValue.
  double setGraySignal(double value);
  // The look's target (a registry entry, borrowed): the conversion's source
  // and the video look's path.
  void setTargetColorSpace(const ColorSpaceInfo* entry);
  const ColorSpaceInfo* targetColorSpace() const { return target_; }

  // CDL offset, slope and power of red, green and blue; CicSignal 4
  // "Unknown parameter" for any other id.
  void setCdlParameter(int id, double value);
  void setCdlSaturation(double value);
  // The tone map, and the video parameters (the look table's rows whose
  // effect the video function holds value by value; CicSignal 4 "Unknown
  // parameter" for any other id), go to the active video function. The set
  // keeps the current values and hands all of them to the function that
  // becomes active when a user 3D LUT is set or cleared, so the picture
  // never depends on the order of edits.
  void setToneMap(double blackGamma, double knee);
  void setVideoParameter(int id, double value);

  // The display value at the sensor's clip level is stretched to the value
  // full code would reach, black held; sets the normalisation curve.
  void computeNormalisation(double& gain, double& offset);
  // The 3D function of one of the look's 3D-LUT nodes (NodeId kLookLut,
  // kLookLutRec709, kFullLookLutRec709, kFullLookLut and kUserLut; CicSignal
  // 4 "Unknown 3dlut node" for any other node, kNormalisation among them);
  // valid until the next request.
  const LutFunc3D* lut3DFunc(int node);
  // Re-samples the grey axis of the look LUT; returns the grey function.
  const LutFunc* updateGreyTable();

  // The table stays the caller's and must outlive its use. CicSignal 3 for
  // a missing table or an n outside 3..65, 5 for a full scale outside
  // 1..65535; the previous table then stays.
  void setUser3DLut(int n, const uint16_t* table, int planar, int fullScale);
  bool hasUser3DLut() const { return userTable_ != nullptr; }
  void clearUser3DLut();
  void getUser3DLut(int& fullScale, int& n, int& planar) const;
  const uint16_t* user3DLutTable() const { return userTable_; }

  double inverseGreen(double value) const;
  double inverseNormalisation(double value) const;

  // The log-encoding slots: the quantiser, its inverse and the function of
  // the camera's log-encoding node (the log curve itself until replaced; the
  // three given here are owned).
  void setLogEncodingFunctions(std::unique_ptr<LutFunc> quantiser,
                               std::unique_ptr<LutFunc> inverseQuantiser,
                               std::unique_ptr<LutFunc> nodeFunction);
  const Nacre& nacre() const { return nacre_; }
  const LutFunc* quantiser() const { return quantiser_.get(); }
  const LutFunc* inverseQuantiser() const { return inverseQuantiser_.get(); }
  const LutFunc* nodeFunction() const;
  const LutFuncTriple& cdlCurves() const { return cdlTriple_; }
  const double* saturationMatrix() const { return saturationMatrix_; }
  const LutFuncCdl& normalisation() const { return normalisation_; }
  const LutFunc* greyFunction() const { return &greyFunction_; }
  const uint16_t* greyTable() const { return greyTable_; }
  const Kova2VideoLut& videoLut() const { return videoLut_; }
  const Kova2VideoLookTransform& lookTransform() const { return lookTransform_; }

 private:
  Kova2VideoAdjustments& activeVideo();
  void applyVideoSettings(Kova2VideoAdjustments& target);
  bool holdsNeutralVideoLook() const;
  void releaseNeutralLookTransform();
  void applyVideoParameter(Kova2VideoAdjustments& target, const LookParameterRow& row, double value);
  const LutFunc3D* user3DFunc();
  const LutFunc3D* videoFunction();
  void addCdlSteps();
  void addLookSteps();
  // False when the target's signal is not converted (PQ, HLG).
  bool addConversionStep();

  Nacre nacre_;
  std::unique_ptr<LutFunc> quantiser_;
  std::unique_ptr<LutFunc> inverseQuantiser_;
  std::unique_ptr<LutFunc> nodeFunction_;
  double saturationMatrix_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  LutFuncCdl cdl_[3];
  LutFuncTriple cdlTriple_;
  LutFuncCdl normalisation_;
  LutAdapter normalisationStep_;
  LutAdapter cdlStep_;
  const ColorSpaces& registry_;
  LutComposite3DSmall chain_;
  MatrixLut saturationStep_;
  double referenceBlack_;
  double referenceWhite_ = 1.0;
  const ColorSpaceInfo* target_ = nullptr;
  ColorConversionFunc conversion_;
  uint16_t greyTable_[kGreyTableSize] = {};
  Kova2VideoLut videoLut_;
  Kova2VideoLookTransform lookTransform_;
  Lut greyLut_;
  LutComposite greyFunction_;
  VestaLegacyLook legacyLook_;
  const uint16_t* userTable_ = nullptr;
  int userSize_ = 0;
  int userPlanar_ = 1;
  int userFullScale_ = 1;
  std::unique_ptr<Lut3D> userLut_;
  // The look's current tone map and video parameters, to hand to a newly
  // active video function.
  double blackGamma_;
  double knee_;
  std::array<double, LookParameterTable::kVideoValueCount> video_;
};

}  // namespace CameraImageCore
