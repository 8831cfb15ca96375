#pragma once

#include <array>
#include <string>

#include "guicomponents/ViewerFragmentText.h"

namespace sefra {
class Shader;
}

namespace LMR {

// The GLSL of the application viewer: the two look hooks it hands to the
// display program (CDL matrix after the pre-LUTs, video normalisation after
// the look 3D LUT) and its own application program, which renders the
// current image with the look but without display calibration. The hooks
// read uniforms, so a look edit sets values in the programs already built
// and never compiles or links a new one.
class ViewerShaderProgram {
 public:
  // What one build of the application program is made of; its
  // declarations are such as kHookDeclarations.
  using Stages = GuiComponents::ViewerFragmentText::Stages;

  // The look values of the hooks, as the programs' uniforms take them: the
  // matrix first row first, gain and offset red, green, blue.
  struct LookValues {
    std::array<float, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 3> gain{1, 1, 1};
    std::array<double, 3> offset{0, 0, 0};
  };

  // The uniforms both hooks read, declared once at the top of a program.
  static const char* const kHookDeclarations;
  // Applies the look matrix to the variable's colour and clamps it to 0..1;
  // alpha passes unchanged.
  static std::string matrixCode(const std::string& variable);
  // variable = variable * vec4(gain, 1.0) + vec4(offset, 0.0).
  static std::string normalizationCode(const std::string& variable);
  // Into the bound program; uniforms it does not use are passed over.
  static void setHookUniforms(sefra::Shader& program, const LookValues& values);

  static std::string fragmentText(const Stages& stages);
  // Replaces program by one built from the stages and sets its sampler
  // units (image 0, pre-LUTs 1 to 3, look LUT 4). Throws ErrorValue with the
  // compiler's messages; the fragment text goes to standard error then.
  static void build(sefra::Shader& program, const Stages& stages);
};

}  // namespace LMR
