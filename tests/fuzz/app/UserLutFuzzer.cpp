#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"

namespace {

LMR::LookModel& model() {
  static LMR::LookModel instance;
  return instance;
}

// Plain arrays: the removal at exit runs after static objects are gone.
char gCubePath[64];
char gLustrePath[64];

void removeInputs() {
  std::remove(gCubePath);
  std::remove(gLustrePath);
}

const char* inputPath(bool cube) {
  if (gCubePath[0] == 0) {
    std::snprintf(gCubePath, sizeof gCubePath, "/tmp/lumora-fuzz-lut-%d.cube", static_cast<int>(getpid()));
    std::snprintf(gLustrePath, sizeof gLustrePath, "/tmp/lumora-fuzz-lut-%d.lut", static_cast<int>(getpid()));
    std::atexit(removeInputs);
  }
  return cube ? gCubePath : gLustrePath;
}

struct UserLutState {
  std::string name;
  bool enabled;
  std::vector<int> values;

  explicit UserLutState(LMR::LookModel& m) : name(m.getUserLutName()), enabled(m.isUserLutEnabled()) {
    const LMR::LookModel::Lut3d& lut = m.getLut3d();
    for (int i = 0; i < lut.m_size * lut.m_size * lut.m_size; ++i) values.push_back(lut.m_data[i].g);
  }
  bool operator==(const UserLutState&) const = default;
};

}  // namespace

// The first byte picks the reader (even: .cube, odd: Lustre .lut), the rest
// is the file. A refused file leaves the user LUT exactly as it was; a loaded
// one holds only 16-bit codes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* path = inputPath((data[0] & 1) == 0);
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data + 1, 1, size - 1, file) == size - 1;
  if (std::fclose(file) != 0 || !written) return 0;

  LMR::LookModel& m = model();
  const UserLutState before(m);
  try {
    const ErrorValue result = m.loadLutFile(path);
    if (result.isError && result.code != LMR::LookModel::Lut3d::kCubeValuesClipped && !(UserLutState(m) == before)) {
      __builtin_trap();
    }
  } catch (const ErrorValue&) {
    if (!(UserLutState(m) == before)) __builtin_trap();
    return 0;
  }
  const LMR::LookModel::Lut3d& lut = m.getLut3d();
  for (int i = 0; i < lut.m_size * lut.m_size * lut.m_size; ++i) {
    const RgbTriple<int>& p = lut.m_data[i];
    if (p.r < 0 || p.g < 0 || p.b < 0 || p.r > 65535 || p.g > 65535 || p.b > 65535) __builtin_trap();
  }
  return 0;
}
