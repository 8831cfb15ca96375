/*
 * Holds a one-dimensional lookup table as a rectangle texture, with consecutive entries laid out
 * row by row. The texture must be created first, since loading a file picks its sample type from
 * the external format. Table data then moves through the GPU's memory manager, and two methods
 * generate shader text that turns an input value into a column and row of 256 entries each.
 */
#include "sefra/sefra1DLUT.h"

#include <GL/glew.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "base/ErrorValue.h"
#include "sefra/Gpu.h"
#include "sefra/Lut1DText.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "sefra/sefraMemoryManager.h"

namespace {

// Binary mode keeps line endings as they are in the file. An empty file is no error here and gives
// empty text.
ErrorValue readLutFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return ErrorValue("LUT file not found '%s'.", path.c_str());
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) return ErrorValue("Unable to read LUT file");
  return ErrorValue();
}

}  // namespace

sefra1DLUT::sefra1DLUT(sefra::Gpu* gpu) : sefra::Texture(gpu) {}

sefra1DLUT::~sefra1DLUT() = default;

// Accepts float formats only at 2 or 4 bytes per pixel, which means one plane; both take 32-bit
// floats from the host. Formats that are not float, unlisted ones included, take unsigned shorts.
ErrorValue sefra1DLUT::createFromData(int32_t internalFormat) {
  sefraTextureInternalFormat internal;
  internal.set(internalFormat);
  sefraTextureExternalFormat external;
  ErrorValue result;
  if (internal.isFloat()) {
    const int bytes = internal.getBytesPerPixel();
    if (bytes == 2 || bytes == 4) {
      external.set(GL_RED, GL_FLOAT);
    } else {
      result.set("Bad format");
    }
  } else {
    external.set(GL_RED, GL_UNSIGNED_SHORT);
  }
  if (!result.isError) {
    // Nearest filtering matters because vertically adjacent texels are a whole row of entries
    // apart, so blending them would mix unrelated values.
    result = sefra::Texture::create(kSide, kSide, internal, external, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST,
                                    GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  }
  result.append("Error creating 1d lut.");
  return result;
}

ErrorValue sefra1DLUT::create() {
  ErrorValue result = sefra::Texture::create(kSide, kSide, 1, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                                             GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  result.append("Error creating 1d lut.");
  return result;
}

// No length is passed, so entries must cover the whole table in the texture's external type.
ErrorValue sefra1DLUT::setData(const void* entries) {
  return mGpu->getMemoryManager()->copyMemoryToTexture(*this, entries);
}

ErrorValue sefra1DLUT::getData(void* entries) { return mGpu->getMemoryManager()->copyTextureToMemory(entries, *this); }

ErrorValue sefra1DLUT::loadFile(const std::string& path) {
  std::string text;
  ErrorValue result = readLutFile(path, text);
  if (!result.isError) {
    const std::vector<uint16_t> table = sefra::Lut1DText::parse(text);
    if (getExternalFormat().getType() == GL_FLOAT) {
      // A float table takes the entries on its own 0 ... 1 scale.
      std::vector<float> values(table.begin(), table.end());
      // Brings 16-bit codes to the float scale: 65535 becomes 1.0.
      for (float& value : values) value /= 65535.0f;
      result = setData(values.data());
    } else {
      result = setData(table.data());
    }
  }
  result.append("Failed to load 1D LUT file %s.", path.c_str());
  return result;
}

std::string sefra1DLUT::getLookupCode(const std::string& input, const std::string& output) const {
  const std::string sampler = getUniformName();
  // An input of 2.5 gives 640.5, floored to entry 640: column 128, row 2. The 0.5 added to each
  // coordinate below aims at the texel centre, here (128.5, 2.5).
  const std::string entry = "clamp(floor(" + input + " * 256.0 + 0.5), 0.0, 65535.0)";
  return output + " = texture2DRect(" + sampler + ", vec2(mod(" + entry + ", 256.0) + 0.5, floor(" + entry +
         " / 256.0) + 0.5)).r;";
}

// Blends two neighbouring entries in the shader. Input 0.01 scales to 655.35, so entry 655 (column
// 143, row 2) is mixed with 35 percent of the step to entry 656. The ends are handled apart, which
// keeps the higher index from passing 65535.
std::string sefra1DLUT::getInterpolatedLookupCode(const std::string& input, const std::string& output) const {
  const std::string sampler = getUniformName();
  std::string code;
  // The braces confine the helper variables, but input and output must not use names such as tmp,
  // f, low or high, which the block declares itself.
  code += "{\n";
  code += "float tmp = " + input + " * 65535.0;\n";
  code += "if (tmp <= 0.0)\n";
  code += "{\n";
  code += output + " = texture2DRect (" + sampler + ", vec2 (0, 0)).r;\n";
  code += "}\n";
  code += "else if (tmp >= 65535.0)\n";
  code += "{\n";
  code += output + " = texture2DRect (" + sampler + ", vec2 (255, 255)).r;\n";
  code += "}\n";
  code += "else\n";
  code += "{\n";
  code += "float f = fract (tmp);\n";
  code += "float lowindex = tmp - f;\n";
  code += "float low = texture2DRect (" + sampler + ", vec2 (mod (lowindex, 256.0), lowindex / 256.0)).r;\n";
  code += "float highindex = lowindex + 1.0;\n";
  code += "float high = texture2DRect (" + sampler + ", vec2 (mod (highindex, 256.0), highindex / 256.0)).r;\n";
  code += output + " = low + f * (high - low);\n";
  code += "}\n";
  code += "}\n";
  return code;
}
