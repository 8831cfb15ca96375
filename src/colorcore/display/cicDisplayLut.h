#pragma once

#include "colorcore/curves/cicFalseColorLut.h"
#include "colorcore/curves/cicLutComposite.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/curves/cicLutFuncTriple.h"

namespace CameraImageCore {

class LutFunc;
class Nacre;
class SrcColorSpaceInfo;

// The signal preparation of one monitor output: a decoding curve, a 3x3
// matrix and per-channel encoding curves (or one false-colour function), with
// a viewing gamma, a viewing saturation and three ways of placing the
// false-colour bands (0 exposure, 1 log, 2 video levels).
class DisplayLut {
 public:
  static constexpr int kBands = 6;

  explicit DisplayLut(const SrcColorSpaceInfo* source);
  virtual ~DisplayLut();
  DisplayLut(const DisplayLut&) = delete;
  DisplayLut& operator=(const DisplayLut&) = delete;

  virtual bool isIdentity() const = 0;
  virtual void setLuminanceLevel(int level) = 0;
  virtual const LutFunc* channelFunction(int channel) const = 0;
  virtual void conversionMatrix(double saturation, double out[9]) const = 0;

  void setSource(const SrcColorSpaceInfo* source) { source_ = source; }
  const SrcColorSpaceInfo* source() const { return source_; }
  void setGreyFunction(const LutFunc* f);
  // Both return whether the branch can now be skipped.
  bool setFalseColor(bool on);
  bool setFalseColorMode(int mode);
  bool isBypassed() const;
  // 0 and 1 turn the viewing gamma off.
  void setViewingGamma(double gamma);
  // CicSignal 3 unless positive.
  void setViewingSaturation(double saturation);
  // Places the exposure bands (and bands 2 and 3 of the log bands) on the
  // camera's log encoding.
  void updateFalseColorBands(const Nacre& curve);

  const LutFunc* lutFunc() const;
  void matrix(double out[9]) const;
  const LutFuncRgb* rgbLutFunc();

  double viewingSaturation() const { return viewingSaturation_; }
  bool falseColor() const { return falseColor_; }
  const FalseColorEntry* falseColorBands() const { return falseColorBands_; }
  const FalseColorEntry* exposureBands() const { return exposureBands_; }
  const FalseColorEntry* logBands() const { return logBands_; }

  // Pulls overlapping bands apart from the top down and widens bands narrower
  // than minimumWidth downwards; band 0 starts at 0, band 5 ends at 1.001.
  static void normaliseBands(FalseColorEntry bands[kBands], double minimumWidth);

 protected:
  void sourceMatrix(const SrcColorSpaceInfo& target, double out[9]) const;
  // The calibration's inverse after the source's primaries, desaturated
  // towards their luminance row and scaled so that no row sum exceeds 1.
  void calibratedMatrix(double saturation, const double calibrationInverse[9],
                        double out[9]) const;

 private:
  void buildOutputFunctions();
  void computeFalseColorBands();

  FalseColorEntry falseColorBands_[kBands];
  FalseColorEntry videoBands_[kBands];
  const SrcColorSpaceInfo* source_;
  bool falseColor_ = false;
  int falseColorMode_ = 0;
  bool gammaActive_ = false;
  double viewingSaturation_ = 1.0;
  FalseColorLut falseColorLut_;
  LutFuncTriple outputFunctions_;
  LutComposite gammaComposites_[3];
  LutFuncCdl viewingGammaCurve_;
  FalseColorEntry exposureBands_[kBands];
  FalseColorEntry logBands_[kBands];
  const LutFunc* greyFunction_;
};

}  // namespace CameraImageCore
