#pragma once

#include <cstdint>
#include <string>

#include "sefra/BindableProperty.h"
#include "sefra/GpuProperty.h"
#include "sefra/ShaderStorage.h"
#include "sefra/StorageProperty.h"

class ErrorValue;

namespace sefra {

// A GLSL program built from geometry, vertex and fragment source with the ARB
// shader-object entry points. Compiler and linker logs become the error text.
// Uniforms and attributes apply to the bound program; their locations are
// cached per build.
class Shader : public GpuProperty, public BindableProperty, public sefraStorageProperty<ShaderStorage> {
 public:
  explicit Shader(Gpu* gpu);
  Shader(const Shader&) = default;
  Shader& operator=(const Shader&) = default;
  ~Shader() override;

  // An empty source leaves its stage out.
  ErrorValue apply(const std::string& geometrySource, const std::string& vertexSource,
                   const std::string& fragmentSource);
  // Reads <baseName>.geometry, .vertex and .fragment.
  ErrorValue load(const std::string& baseName);
  ErrorValue load(const std::string& geometryFile, const std::string& vertexFile, const std::string& fragmentFile);
  ErrorValue validate();

  void setGeometryInputType(int32_t primitive) { getStorage()->mGeometryInputType = primitive; }
  void setGeometryOutputType(int32_t primitive) { getStorage()->mGeometryOutputType = primitive; }
  uint32_t getProgram() const { return getStorage()->mProgram; }

  void setUniform(const std::string& name, int value);
  void setUniform(const std::string& name, float value);
  void setUniform(const std::string& name, double value);
  // Size 1 to 4 (vectors), 9 (3x3) or 16 (4x4); any other size throws.
  void setUniform(const std::string& name, const float* values, int size, int count);
  void setAttribute(const std::string& name, float value);
  void setAttribute(const std::string& name, const float* values, int size);

  // How many programs this process has linked, failed links included:
  // linking is the expensive step of a program change, so callers that must
  // not rebuild (a live look edit) can be checked against it.
  static uint64_t linkCount();

  static std::string toGlsl(int value);
  // Whole values print as digits and ".0", others with six decimals.
  static std::string toGlsl(double value);

  using sefraStorageProperty<ShaderStorage>::getStorage;
  using sefraStorageProperty<ShaderStorage>::print;

 protected:
  ErrorValue doBind(int32_t unit) override;
  ErrorValue doUnbind(int32_t unit) override;

 private:
  void compileStage(const std::string& source, uint32_t stage);
  void link();
  int32_t uniformLocation(const std::string& name);
  int32_t attributeLocation(const std::string& name);
};

}  // namespace sefra
