#pragma once

namespace CameraImageCore {

class ColorSpaceInfo;
class DisplayLut;
class SrcColorSpaceInfo;

// One monitor output of a camera core: its display LUT, the colour space
// chosen for the monitor and the look mode (1 video look, 2 log view, 3
// legacy view).
class MonitorOutput {
 public:
  static constexpr int kVideoLook = 1;
  static constexpr int kLogView = 2;
  static constexpr int kLegacyView = 3;

  // Owns a new colour conversion from source to target.
  MonitorOutput(const SrcColorSpaceInfo* source, const ColorSpaceInfo* target);
  // Works on a LUT it does not own.
  explicit MonitorOutput(DisplayLut* lut);
  ~MonitorOutput();
  MonitorOutput(const MonitorOutput&) = delete;
  MonitorOutput& operator=(const MonitorOutput&) = delete;

  void attachLut(DisplayLut* lut);
  DisplayLut* lut() const { return lut_; }
  const ColorSpaceInfo* pendingColorSpace() const { return pendingColorSpace_; }
  int lookMode() const { return lookMode_; }

  void setSourceInVideoMode(const SrcColorSpaceInfo* colorSpace);
  // Each returns whether the output's LUT changed.
  bool setColorSpace(const ColorSpaceInfo* colorSpace);
  bool useVideoLook(const SrcColorSpaceInfo* colorSpace);
  bool useLogView(const ColorSpaceInfo* colorSpace);
  bool useLegacyView(const SrcColorSpaceInfo* colorSpace);
  // CicSignal 3 outside [0.5, 2] and [0, 2] (and for 0 from the LUT).
  bool setViewingGamma(double gamma);
  bool setViewingSaturation(double saturation);

 private:
  bool useLook(int mode, const SrcColorSpaceInfo* colorSpace);

  DisplayLut* lut_;
  const ColorSpaceInfo* pendingColorSpace_;
  int lookMode_ = kVideoLook;
  bool lutNotOwned_;
};

}  // namespace CameraImageCore
