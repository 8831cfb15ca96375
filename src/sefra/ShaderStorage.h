#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sefra/ManagedStorage.h"

namespace sefra {

// The program object of a shader, its cache of uniform and attribute
// locations and the primitive types of its geometry stage.
class ShaderStorage : public sefraManagedStorage {
 public:
  ~ShaderStorage() override;

  void deleteProgram();

  uint32_t mProgram = 0;
  std::map<std::string, int32_t> mLocations;
  int32_t mGeometryInputType = 0;
  int32_t mGeometryOutputType = 0;
};

}  // namespace sefra
