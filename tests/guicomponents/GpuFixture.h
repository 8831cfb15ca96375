#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"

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
