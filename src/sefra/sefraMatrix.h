#pragma once

#include <string>
#include <vector>

class ErrorValue;

// A 3x3 colour matrix (rows one after the other) and the GLSL statement that
// applies it to an RGB value.
class sefraMatrix {
 public:
  sefraMatrix() = default;
  virtual ~sefraMatrix() = default;

  // Reports pending GL errors.
  virtual ErrorValue create();

  // Exactly nine values in row order; the matrix is unchanged otherwise.
  ErrorValue setContent(const std::vector<float>& values);
  ErrorValue setContent(const std::string& text);
  ErrorValue loadFile(const std::string& path);

  // "<output> = clamp(<input> * mat3(...), vec3(0.0), vec3(1.0));" with the
  // clamp, "<output> = (<input> * mat3(...));" without. GLSL fills the mat3
  // column by column, so the row vector times it applies the matrix to the colour.
  std::string getCode(const std::string& input, const std::string& output, bool clamp) const;

  const float* getValues() const { return mValues; }

 private:
  float mValues[9] = {};
};
