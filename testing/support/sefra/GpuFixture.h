#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"

namespace sefra {
class Texture;
}

// A hidden OpenGL window and a GPU object whose main context is current on
// the test's thread. Skips without an X display.
class GpuFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A context sharing the main context's objects, for another thread; the
  // caller deletes it with Platform::deleteGlContext.
  void* makeSharedContext();

  void* window = nullptr;
  void* mainContext = nullptr;
  sefra::OpenGlDeviceContext device;
  std::unique_ptr<sefra::Gpu> gpu;
};

// Every 16-bit sample of a texture as Mesa's glGetTexImage returns it in the
// texture's external format, rows packed.
std::vector<uint16_t> readTexture16(sefra::Texture& texture);
// The red, green and blue 16-bit samples of a texture of three or four
// planes, rows packed: a frame's picture, whichever of the two it went into.
std::vector<uint16_t> readTextureRgb16(sefra::Texture& texture);
