#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <random>
#include <vector>

// 16-bit planes for the buffer kernels: lines of pitch bytes, 16-byte aligned,
// with canary samples before and after every plane to catch stray writes.
namespace KernelFixtures {

constexpr uint16_t kCanary = 0xA5A5;
constexpr size_t kGuard = 64;  // samples, a multiple of 8 so the planes stay aligned

class PlaneSet {
 public:
  PlaneSet(size_t maxX, size_t maxY, size_t pitch, int planes = 3);

  uint16_t* plane(int p) { return base + kGuard + static_cast<size_t>(p) * stride; }
  const uint16_t* plane(int p) const { return base + kGuard + static_cast<size_t>(p) * stride; }
  uint16_t& at(int p, size_t y, size_t x) { return plane(p)[y * (pitch / 2) + x]; }
  // Bytes the kernels require of a plane: 2 x maxX + pitch x (maxY - 1).
  size_t size() const { return 2 * maxX + pitch * (maxY - 1); }
  // Every sample of every plane, pad samples included, plane after plane.
  std::vector<uint16_t> samples() const;
  void fill(std::mt19937_64& random);
  void fillCanary();
  // True when the guards are intact and every sample outside the first
  // validX x validY block of each plane still holds the canary.
  bool untouchedOutside(size_t validX, size_t validY) const;

  size_t maxX, maxY, pitch;
  int planes;

 private:
  size_t stride;  // samples from one plane to the next, guards included
  std::vector<uint16_t> storage;
  uint16_t* base;  // the first guard sample, 16-byte aligned
  size_t total;    // samples from base to the end of the last guard
};

}  // namespace KernelFixtures

namespace KernelFixtures {

// Runs data/kernels_oracle.py with the task and the folder; true on success.
bool runKernelOracle(const std::string& task, const std::filesystem::path& folder);
}  // namespace KernelFixtures
