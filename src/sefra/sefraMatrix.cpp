/*
 * Keeps nine floats and writes them as literals into a GLSL statement. A file is read as text, the
 * text is parsed into the values, and getCode formats them. No uniform is involved, so a changed
 * matrix takes effect only in newly generated shader text. Until content is set, all values are 0
 * and the statement gives black.
 */
#include "sefra/sefraMatrix.h"

#include <fstream>
#include <iterator>

#include "base/ErrorValue.h"
#include "sefra/GlError.h"
#include "sefra/GlslNumber.h"
#include "sefra/MatrixText.h"

ErrorValue sefraMatrix::create() {
  ErrorValue result = sefra::getGlError(nullptr);
  result.append("Error creating matrix.");
  return result;
}

ErrorValue sefraMatrix::setContent(const std::vector<float>& values) {
  if (values.size() != 9) {
    return ErrorValue("Failed to set matrix content from vector. Vector size is %d but must be 9",
                      static_cast<int>(values.size()));
  }
  for (int i = 0; i < 9; ++i) mValues[i] = values[i];
  return ErrorValue();
}

ErrorValue sefraMatrix::setContent(const std::string& text) {
  ErrorValue result = sefra::MatrixText::parse(text, mValues);
  result.append("Failed to set matrix content %s.", text.c_str());
  return result;
}

ErrorValue sefraMatrix::loadFile(const std::string& path) {
  ErrorValue result;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    result.set("Matrix file not found '%s'.", path.c_str());
  } else {
    // The braces matter: with parentheses this line could be parsed as a function declaration.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
      result.set("Unable to read matrix file.");
    } else {
      result = setContent(text);
    }
  }
  result.append("Failed to load matrix file %s.", path.c_str());
  return result;
}

// The first three values weigh red, green and blue for the output's red: a first row of 0, 1, 0
// copies the input's green there.
std::string sefraMatrix::getCode(const std::string& input, const std::string& output, bool clamp) const {
  std::string matrix = "mat3(";
  for (int i = 0; i < 9; ++i) {
    matrix += sefra::glslNumber(mValues[i]);
    matrix += i < 8 ? "," : ")";
  }
  if (clamp) return output + " = clamp(" + input + " * " + matrix + ", vec3(0.0), vec3(1.0));";
  return output + " = (" + input + " * " + matrix + ");";
}
