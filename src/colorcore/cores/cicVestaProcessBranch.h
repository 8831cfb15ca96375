#pragma once

#include <cstdint>
#include <memory>

#include "colorcore/curves/cicFalseColorLut.h"
#include "colorcore/curves/cicInverseLutFunc.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/curves/cicLutFuncTriple.h"
#include "colorcore/curves/cicVestaGammaCurve.h"
#include "colorcore/curves/cicVideoCurve.h"
#include "colorcore/functions3d/cicLutAdapter.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/functions3d/cicMatrixLut.h"

namespace CameraImageCore {

class Lut;
class LutFunc;
class LutFunc3D;
class Nacre;
class VestaNormToneMapCurve;
class VestaToneMapCurve;

// One output branch of the older camera pipeline: from the log signal
// through printer-light offsets, a tone map (or a user tone table) into
// linear display light, a saturation matrix and per-channel video curves
// back into a display signal; switches for the look, false colour, a tone
// bypass and the second display variant. The functions handed out are the
// branch's members and live as long as it.
class VestaProcessBranch {
 public:
  VestaProcessBranch();
  ~VestaProcessBranch();
  VestaProcessBranch(const VestaProcessBranch&) = delete;
  VestaProcessBranch& operator=(const VestaProcessBranch&) = delete;

  void setLookOn(bool on) { lookOn_ = on; }
  void setFalseColour(bool on) { falseColour_ = on; }
  void setToneBypass(bool on) { toneBypass_ = on; }
  void setSecondVariant(bool on) { secondVariant_ = on; }
  bool lookOn() const { return lookOn_; }
  bool falseColour() const { return falseColour_; }

  void setSaturation(double value) { saturation_ = value; }
  // The tone map's errors (CicSignal 3 outside [0, 1]).
  void setToneMap(double blackGamma, double knee);
  // The CDL offsets of red, green, blue are the printer lights; CicSignal 4
  // "Unknown parameter" for any other id.
  void setPrinterLight(int id, double value);
  // The video-curve slope (the curve's gain), offset, power (its gamma) and
  // pedestal (its black level) of red, green, blue; CicSignal 4 otherwise.
  void setVideoCurve(int id, double value);
  // The log encoding the branch follows: the tone map's input range and the
  // log false-colour bands.
  void setNacre(const Nacre& curve);
  // The table is used in place: it must outlive its use. Returns the
  // normalised tone map's decoded width.
  double setUserLut(const uint16_t* table, int count, int maxValue);
  void resetUserLut();
  bool hasUserLut() const { return userLutSet_; }

  // Node 8, 9, 7, 10 and the complete function (node 11); valid until the
  // next call of the same operation.
  const LutFunc* toneFunction();
  void saturationMatrix(double m[9]) const;
  const LutFuncTriple& printerLightFunction() const { return printerLight_; }
  const LutFuncRgb* rgbFunction();
  const LutFunc3D* fullFunction();

  const FalseColorEntry* logFalseColorTable() const { return logTable_; }

 private:
  bool lookOn_ = true;
  bool falseColour_ = false;
  bool toneBypass_ = false;
  bool secondVariant_ = false;
  double saturation_ = 1.0;
  std::unique_ptr<VestaToneMapCurve> toneMap_;
  std::unique_ptr<Lut> userLut_;
  std::unique_ptr<VestaNormToneMapCurve> normToneMap_;
  bool userLutSet_ = false;
  InverseLutFunc encoderA_;
  InverseLutFunc encoderB_;
  VideoCurve video_[3];
  VestaGammaCurve videoCurves_;
  FalseColorLut falseColor_;
  LutFuncCdl printerCurves_[3];
  LutFuncTriple printerLight_;
  LutAdapter printerStep_;
  LutAdapter toneStep_;
  MatrixLut saturationStep_;
  LutAdapter videoStep_;
  FalseColorEntry logTable_[FalseColorLut::kBuiltInCount];
  FalseColorEntry displayTable_[FalseColorLut::kBuiltInCount];
  LutComposite3DSmall chain_;
};

}  // namespace CameraImageCore
