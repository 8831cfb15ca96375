#pragma once

#include <OpenColorIO/OpenColorIO.h>

#include <cstdint>
#include <string>

class ErrorValue;

// One bake of an N x N x N lattice of RGB doubles (blue fastest) into a LUT
// file of an OpenColorIO baker format. OpenColorIO reads lattices only from
// files, so the lattice goes through a temporary SPI 3D text file wrapped in
// a two-space configuration built in memory.
struct CanonicalLutBaker {
  const double* lattice = nullptr;
  uint64_t size = 0;
  std::string outputPath;
  std::string format;
  std::string inputSpace = "RawInput";
  std::string targetSpace = "ProcessedOutput";
  OCIO_NAMESPACE::ConfigRcPtr config;
  OCIO_NAMESPACE::GroupTransformRcPtr groupTransform;

  // Whatever the outcome, the temporary file is gone afterwards and
  // OpenColorIO keeps nothing of it in its caches.
  ErrorValue bakeCanonicalLut();
  // Throws ErrorValue when the file takes fewer bytes than it was given.
  void writeSpiLut3d(int descriptor) const;
  void createGroupTransform(const std::string& latticePath);
  void createConfig();
  // Throws ErrorValue when the output cannot be opened, written or closed.
  void runBaker();

  // The SPI 3D text of the lattice: numbers as "%f" in the C locale.
  std::string spiLut3dText() const;
};
