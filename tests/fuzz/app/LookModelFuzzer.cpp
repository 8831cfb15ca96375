#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"

namespace {

// What a refused load must leave exactly as it was.
struct LookState {
  double slope[3];
  double offset[3];
  double power[3];
  double knee;
  bool modified;
  bool userLut;
  std::string lutName;
  std::string target;
  int lutSum;

  explicit LookState(LMR::LookModel& model) {
    model.getSlope(slope);
    model.getOffset(offset);
    model.getPower(power);
    model.getKnee(knee);
    modified = model.isModified();
    userLut = model.isUserLutEnabled();
    lutName = model.getUserLutName();
    target = model.getTargetColorSpaceName();
    lutSum = 0;
    const LMR::LookModel::Lut3d& lut = model.getLut3d();
    for (int i = 0; i < lut.m_size * lut.m_size * lut.m_size; i += 97) lutSum += lut.m_data[i].r + lut.m_data[i].b;
  }
  bool operator==(const LookState& o) const {
    for (int i = 0; i < 3; ++i) {
      if (slope[i] != o.slope[i] || offset[i] != o.offset[i] || power[i] != o.power[i]) return false;
    }
    return knee == o.knee && modified == o.modified && userLut == o.userLut && lutName == o.lutName &&
           target == o.target && lutSum == o.lutSum;
  }
};

LMR::LookModel& model() {
  static LMR::LookModel instance;
  return instance;
}

// A plain array: the removal at exit runs after static objects are gone.
char gInputPath[64];

const char* inputPath() {
  if (gInputPath[0] == 0) {
    std::snprintf(gInputPath, sizeof gInputPath, "/tmp/lumora-fuzz-look-%d.kvl", static_cast<int>(getpid()));
    std::atexit([] { std::remove(gInputPath); });
  }
  return gInputPath;
}

}  // namespace

// Arbitrary bytes as a look file: a refusal is an ErrorValue and leaves the
// look as it was; an accepted file is written again and loads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(inputPath(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;

  LMR::LookModel& m = model();
  const LookState before(m);
  try {
    m.loadLookFile(inputPath());
  } catch (const ErrorValue&) {
    if (!(LookState(m) == before)) __builtin_trap();
    return 0;
  }
  m.saveLookFile(inputPath());
  m.loadLookFile(inputPath());
  return 0;
}
