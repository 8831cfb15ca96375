#pragma once

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

class LutFunc;

// A colour space as three primaries and a white point in CIE xy, a name and a
// decoding function; all the matrix arithmetic between spaces lives here.
// Matrices are nine doubles, row-major, applied to column vectors.
class SrcColorSpaceInfo {
 public:
  // CicSignal 3 "Illegal white chromaticity" when the white's x or y is not
  // positive. The name is static text (or null) and is not owned.
  SrcColorSpaceInfo(const DoublePair& white, const DoublePair& red, const DoublePair& green,
                    const DoublePair& blue, const char* name);
  virtual ~SrcColorSpaceInfo();

  // The decoding function, signal to linear light; owned by the space or
  // built in.
  virtual const LutFunc* eotf(bool exact) const = 0;
  // From this space's linear RGB to the target's; whites further apart than
  // 0.001 in x or y are adapted with CAT02 (von Kries, full adaptation).
  virtual void rgbToRgb(const SrcColorSpaceInfo& target, double m[9]) const;
  // Three identical rows holding the luminance row.
  virtual void lumaMatrix(double m[9]) const;
  // RGB to Y'CbCr; with digits > 0 every value is rounded to that many
  // decimals and the luma row corrected to sum to 1.
  virtual void ycbcrMatrix(double m[9], int digits) const;
  // The names are equal, or either is missing.
  virtual bool isSame(const SrcColorSpaceInfo& other) const;
  // Both names exist and differ.
  virtual bool isDifferent(const SrcColorSpaceInfo& other) const;
  // text begins with the name from character offset on.
  virtual bool matchesPrefix(const char* text, int offset) const;
  // text equals the name from character offset on.
  virtual bool hasName(const char* text, int offset) const;

  const DoublePair& white() const { return white_; }
  const DoublePair& red() const { return red_; }
  const DoublePair& green() const { return green_; }
  const DoublePair& blue() const { return blue_; }
  const char* name() const { return name_; }
  // The normalised primary matrix; its middle row is the luminance row.
  void rgbToXyz(double m[9]) const;
  // X and Z of the white for Y = 1.
  void whiteXZ(double& x, double& z) const;
  // Area of the primaries' triangle in the xy diagram.
  double gamutArea() const;
  int nameLength() const;
  // The PQ and HLG spaces of the registry.
  bool isHdr() const;

 protected:
  // Shared by the name tests of this class and its derived classes.
  static bool nameMatches(const char* name, const char* text, int offset, bool prefixOnly);
  static void identity(double m[9]);
  // The fixed luma rows of the log and legacy views.
  static void fixedLumaMatrix(double m[9]);

 private:
  DoublePair white_;
  DoublePair red_;
  DoublePair green_;
  DoublePair blue_;
  const char* name_;
};

}  // namespace CameraImageCore
