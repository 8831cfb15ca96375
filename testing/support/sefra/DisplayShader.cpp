/*
 * Builds the text of a display shader by filling markers in a skeleton with code generated by the
 * lookup tables and the matrix, and runs an image through a shader into a texture. The uniform
 * names put into the text are the ones the textures must carry when drawing, since each sampler is
 * set by its texture's own name.
 */
#include "support/sefra/DisplayShader.h"

#include <GL/glew.h>

#include "base/ErrorValue.h"
#include "sefra/FrameBuffer.h"
#include "sefra/ScopedBind.h"
#include "sefra/Texture.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "sefra/sefraMatrix.h"
#include "support/FileContents.h"

// ftransform applies the fixed-function matrices, so vertices land where those place them.
const char* const kPassThroughVertex =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";

namespace {

// Fills the first occurrence only; a marker the skeleton lacks is passed over without an error.
void replace(std::string& text, const std::string& marker, const std::string& value) {
  const size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string composeDisplayShader(const sefra1DLUT (&preLuts)[3], const sefraMatrix& matrix, const sefra3DLUT& cube,
                                 int mode) {
  std::string text = TestSupport::readFile(LUMORA_DISPLAY_SKELETON);
  const char* const channels[3] = {"r", "g", "b"};
  const char* const markers[3] = {"@RED", "@GREEN", "@BLUE"};
  for (int i = 0; i < 3; ++i) {
    // The closing @ keeps @RED@ from matching inside @RED_LOOKUP@.
    replace(text, std::string(markers[i]) + "@", preLuts[i].getUniformName());
    replace(text, std::string(markers[i]) + "_LOOKUP@",
            preLuts[i].getLookupCode(std::string("preLookup.") + channels[i], std::string("inColor.") + channels[i]));
  }
  replace(text, "@CUBE@", cube.getUniformName());
  replace(text, "@MATRIX@", matrix.getCode("tmpMatrix", "tmpMatrix", true));
  replace(text, "@INTERPOLATION@", cube.getInterpolationCode("inColor.rgb", "inColor.rgb", mode));
  return text;
}

void drawThrough(sefra::Shader& shader, sefra::Texture& image, sefra::Texture& target,
                 const std::vector<sefra::Texture*>& samplers) {
  sefra::scoped_bind into(target.getFrameBuffer(false));
  sefra::scoped_bind program(&shader);
  shader.setUniform("uImage", 0);
  for (size_t i = 0; i < samplers.size(); ++i) {
    // Unit 0 belongs to the image, so samplers[0] goes to unit 1.
    const int unit = static_cast<int>(i) + 1;
    ErrorValue bound = samplers[i]->bind(unit);
    if (bound.isError) throw bound;
    shader.setUniform(samplers[i]->getUniformName(), unit);
  }
  glColor4f(1, 1, 1, 1);
  image.render(0, 0, 0, 0);
  for (sefra::Texture* sampler : samplers) sampler->unbind();
}
