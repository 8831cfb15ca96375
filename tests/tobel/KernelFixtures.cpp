/*
 * Lays out 16-bit test planes in one buffer with canary gaps around them, and runs the Python
 * program that computes reference results. After construction everything holds the canary; once a
 * kernel has written to a plane, untouchedOutside() looks for lost canaries in the gaps and beyond
 * the valid block. samples() and fill() work on whole lines, so fill() replaces the canaries in
 * the padding too.
 */
#include "KernelFixtures.h"

#include <algorithm>

#include "support/ExternalProgram.h"

namespace KernelFixtures {

// The 8 extra samples leave room to move the base up to a 16-byte boundary. Planes keep that
// alignment when pitch / 2 x maxY is a multiple of 8. A pitch of 64 and 10 lines give a stride of
// 32 x 10 + 64 = 384 samples.
PlaneSet::PlaneSet(size_t maxX, size_t maxY, size_t pitch, int planes)
    : maxX(maxX),
      maxY(maxY),
      pitch(pitch),
      planes(planes),
      stride(pitch / 2 * maxY + kGuard),
      storage(kGuard + stride * static_cast<size_t>(planes) + 8),
      base(storage.data()),
      total(kGuard + stride * static_cast<size_t>(planes)) {
  while (reinterpret_cast<uintptr_t>(base) % 16 != 0) ++base;
  fillCanary();
}

std::vector<uint16_t> PlaneSet::samples() const {
  std::vector<uint16_t> out;
  for (int p = 0; p < planes; ++p) out.insert(out.end(), plane(p), plane(p) + pitch / 2 * maxY);
  return out;
}

void PlaneSet::fill(std::mt19937_64& random) {
  std::uniform_int_distribution<int> value(0, 65535);
  for (int p = 0; p < planes; ++p)
    for (size_t i = 0; i < pitch / 2 * maxY; ++i) plane(p)[i] = static_cast<uint16_t>(value(random));
}

void PlaneSet::fillCanary() {
  std::fill(base, base + total, kCanary);
}

bool PlaneSet::untouchedOutside(size_t validX, size_t validY) const {
  for (size_t i = 0; i < kGuard; ++i)
    if (base[i] != kCanary) return false;
  for (int p = 0; p < planes; ++p) {
    const uint16_t* s = plane(p);
    for (size_t y = 0; y < maxY; ++y)
      for (size_t x = 0; x < pitch / 2; ++x)
        if ((y >= validY || x >= validX) && s[y * (pitch / 2) + x] != kCanary) return false;
    // The gap behind one plane is also the gap before the next.
    for (size_t i = 0; i < kGuard; ++i)
      if (s[pitch / 2 * maxY + i] != kCanary) return false;
  }
  return true;
}

}  // namespace KernelFixtures

namespace KernelFixtures {

bool runKernelOracle(const std::string& task, const std::filesystem::path& folder) {
  return TestSupport::runProgram({TestSupport::pythonInterpreter(), LUMORA_TEST_DATA_DIR "/kernels_oracle.py", task,
                                  folder.string()}) == 0;
}

}  // namespace KernelFixtures
