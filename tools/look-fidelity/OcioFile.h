#pragma once

#include <string>

namespace LookFidelity {

class FidelityPicture;

// A file OpenColorIO reads as a transform (an ASC CDL, a 3D LUT), applied to
// a picture as a grading system would apply it: LUTs with linear
// interpolation, a CDL clamped to the signal range as the ASC style does.
class OcioFile {
 public:
  // Throws ErrorValue with OpenColorIO's message when it cannot read the file.
  static FidelityPicture apply(const std::string& path, const FidelityPicture& picture);

  // The first decision of an ASC CDL file as OpenColorIO reads it.
  struct Cdl {
    double slope[3];
    double offset[3];
    double power[3];
    double saturation;
  };
  // Throws ErrorValue with OpenColorIO's message when it cannot read the file.
  static Cdl readCdl(const std::string& path);
};

}  // namespace LookFidelity
