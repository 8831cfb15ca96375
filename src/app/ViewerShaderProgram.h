#pragma once

#include <array>
#include <string>

class sefraMatrix;
class sefra1DLUT;
class sefra3DLUT;

namespace sefra {
class Shader;
}

namespace LMR {

// The GLSL of the application viewer: the two look hooks it hands to the
// display program (CDL matrix after the pre-LUTs, video normalisation after
// the look 3D LUT) and its own application program, which renders the
// current image with the look but without display calibration. Look values
// are written into the text as number literals, the same in every locale.
class ViewerShaderProgram {
 public:
  // What one build of the application program is made of. A null LUT
  // pointer means that stage is switched off; preLuts points at three LUTs
  // (red, green, blue).
  struct Stages {
    const sefra1DLUT* preLuts = nullptr;
    const sefra3DLUT* lookLut = nullptr;
    const sefra3DLUT* calibrationLut = nullptr;
    // 0 red, 1 green, 2 blue, 3 alpha; any other value full colour.
    int channelMode = 4;
    int colorPlanes = 3;
    std::string afterPreLuts;
    std::string before3dLut;
    std::string afterLookLut;
  };

  // Applies the matrix to the variable's colour and clamps it to 0..1;
  // alpha passes unchanged.
  static std::string matrixCode(const sefraMatrix& matrix, const std::string& variable);
  // variable = variable * vec4(gain, 1.0) + vec4(offset, 0.0).
  static std::string normalizationCode(const std::array<double, 3>& gain, const std::array<double, 3>& offset,
                                       const std::string& variable);
  // Six significant digits as "%g" writes them in the C locale: 1, 0.5,
  // 1e-05, 1e+06.
  static std::string generalNumber(double value);

  static std::string fragmentText(const Stages& stages);
  // Replaces program by one built from the stages and sets its sampler
  // units (image 0, pre-LUTs 1 to 3, look LUT 4). Throws ErrorValue with the
  // compiler's messages; the fragment text goes to standard error then.
  static void build(sefra::Shader& program, const Stages& stages);
};

}  // namespace LMR
