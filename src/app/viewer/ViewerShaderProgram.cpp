#include "app/viewer/ViewerShaderProgram.h"

#include "sefra/Shader.h"

namespace LMR {

namespace {

// The application's program renders the picture as it is for saving and
// exports: its own alpha, no display calibration (declared only, so that
// its interface matches the display program's) and no zebra.
const GuiComponents::ViewerFragmentText::Options kApplicationOptions{
    .readAlpha = true, .applyCalibration = false, .zebra = false};

// A vec4 uniform: three look values and a fixed fourth component.
void setVec4(sefra::Shader& program, const char* name, const std::array<double, 3>& values, float fourth) {
  const float vector[4] = {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]),
                           fourth};
  program.setUniform(name, vector, 4, 1);
}

}  // namespace

const char* const ViewerShaderProgram::kHookDeclarations =
    "uniform mat3 uCdlMatrix;\nuniform vec4 uNormGain;\nuniform vec4 uNormOffset;\n";

std::string ViewerShaderProgram::matrixCode(const std::string& v) {
  return "{ vec3 tmpMatrix = vec3(" + v + ".r," + v + ".g," + v + ".b);" +
         "tmpMatrix = clamp(tmpMatrix * uCdlMatrix, vec3(0.0), vec3(1.0));" + v +
         " = vec4(tmpMatrix.r, tmpMatrix.g, tmpMatrix.b, " + v + ".a); }";
}

std::string ViewerShaderProgram::normalizationCode(const std::string& v) {
  return v + " = " + v + " * uNormGain + uNormOffset;\n";
}

// GLSL's mat3 is filled column by column and the hook multiplies a row
// vector from the left, so the rows of the look matrix go in as columns.
void ViewerShaderProgram::setHookUniforms(sefra::Shader& program, const LookValues& values) {
  program.setUniform("uCdlMatrix", values.matrix.data(), 9, 1);
  setVec4(program, "uNormGain", values.gain, 1.0f);
  setVec4(program, "uNormOffset", values.offset, 0.0f);
}

std::string ViewerShaderProgram::fragmentText(const Stages& stages) {
  return GuiComponents::ViewerFragmentText::assemble(stages, kApplicationOptions);
}

void ViewerShaderProgram::build(sefra::Shader& program, const Stages& stages) {
  GuiComponents::ViewerFragmentText::build(program, stages, kApplicationOptions);
}

}  // namespace LMR
