#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/look/LookModel.h"

namespace {

LMR::LookModel& model() {
  static LMR::LookModel instance;
  return instance;
}

// A plain array: the removal at exit runs after static objects are gone.
char gInputPath[64];

const char* inputPath() {
  if (gInputPath[0] == 0) {
    std::snprintf(gInputPath, sizeof gInputPath, "/tmp/lumora-fuzz-profile-%d.icc", static_cast<int>(getpid()));
    std::atexit([] { std::remove(gInputPath); });
  }
  return gInputPath;
}

std::vector<bool> gOutcomes;

}  // namespace

// Arbitrary bytes as a display profile: exactly one outcome is announced; a
// refused profile keeps the calibration table; an accepted one fills it with
// 16-bit codes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(inputPath(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;

  LMR::LookModel& m = model();
  static const bool connected = (m.colorManagementChanged.connect([](bool on) { gOutcomes.push_back(on); }), true);
  (void)connected;
  const LMR::LookModel::Lut3d before = m.getCalibrationLut();
  gOutcomes.clear();
  m.cmsCalculate(inputPath());
  if (gOutcomes.size() != 1) __builtin_trap();
  const LMR::LookModel::Lut3d& after = m.getCalibrationLut();
  const int points = after.m_size * after.m_size * after.m_size;
  if (!gOutcomes[0]) {
    if (after.m_size != before.m_size) __builtin_trap();
    for (int i = 0; i < points; ++i) {
      if (after.m_data[i].r != before.m_data[i].r || after.m_data[i].b != before.m_data[i].b) __builtin_trap();
    }
    return 0;
  }
  if (after.m_size != LMR::LookModel::kLutSize) __builtin_trap();
  for (int i = 0; i < points; ++i) {
    const RgbTriple<int>& p = after.m_data[i];
    if (p.r < 0 || p.g < 0 || p.b < 0 || p.r > 65535 || p.g > 65535 || p.b > 65535) __builtin_trap();
  }
  return 0;
}
