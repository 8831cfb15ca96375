#pragma once

#include <string>

class sefra1DLUT;
class sefra3DLUT;

namespace sefra {
class Shader;
}

namespace GuiComponents {

// The fragment program of a viewer's picture, assembled in one place for
// every program that shows it: the picture read, the three pre-LUTs, the
// look 3D LUT, the calibration 3D LUT, a channel view and the zebra, with
// the owner's GLSL hooks between the stages. The programs differ only in
// the options.
class ViewerFragmentText {
 public:
  // What one build is made of. A null LUT pointer means that stage is
  // switched off; preLuts points at three LUTs (red, green, blue).
  struct Stages {
    const sefra1DLUT* preLuts = nullptr;
    const sefra3DLUT* lookLut = nullptr;
    const sefra3DLUT* calibrationLut = nullptr;
    // 0 red, 1 green, 2 blue, 3 alpha; any other value full colour.
    int channelMode = 4;
    int colorPlanes = 3;
    // Global declarations the hooks read.
    std::string declarations;
    std::string afterPreLuts;
    // Before each 3D LUT that is sampled.
    std::string before3dLut;
    std::string afterLookLut;
  };

  struct Options {
    // The picture's own alpha; otherwise alpha is 1.
    bool readAlpha = false;
    // Samples the calibration LUT; otherwise it is declared only, so that
    // the program's interface matches one that applies it.
    bool applyCalibration = true;
    bool zebra = false;
  };

  // The vertex program every one of those fragment programs is built with.
  static constexpr const char* kVertexText =
      "void main(){gl_Position = ftransform();gl_TexCoord[0] = gl_MultiTexCoord0;}";

  static std::string assemble(const Stages& stages, const Options& options);
  // Replaces program by one built from the stages and sets its sampler
  // units (picture 0, pre-LUTs 1 to 3, look LUT 4, an applied calibration
  // LUT 5). Throws ErrorValue with the compiler's messages; the fragment
  // text goes to standard error then, for whoever reads the program's
  // console.
  static void build(sefra::Shader& program, const Stages& stages, const Options& options);
};

}  // namespace GuiComponents
