/*
 * Checks monitor outputs directly and through a core that maps branch numbers to them. MonitorCore
 * takes the place of a camera core: setLookMode reaches an output through the overridden
 * monitorOutput, and the bypass requests that follow are recorded instead of carried out. The core
 * answers with codes, while an output throws CicSignal, so codeOf turns the exception into a code
 * that can be compared.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ReportCapture.h"
#include "colorcore/cicIds.h"
#include "colorcore/display/cicCalibratedDisplayLut.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/display/cicMonitorOutput.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

// The camera-independent core with its four outputs wired to monitor branches,
// as a camera core would, so that the look-mode operation has outputs to work on.
class MonitorCore : public NoCamImageCore {
 public:
  MonitorCore() : NoCamImageCore(1, 3) {}
  std::vector<std::pair<int, bool>> bypassCalls;

 protected:
  MonitorOutput* monitorOutput(int branch) override {
    // A branch is a single bit: 0x1000000 is output 0, 0x2000000 output 1. A value with two bits
    // such as 0x3000000 matches none.
    for (int i = 0; i < kMonitorOutputs; ++i) {
      if (branch == (0x1000000 << i)) return output(i);
    }
    return nullptr;
  }
  void setBranchBypassed(int branch, bool bypassed) override { bypassCalls.push_back({branch, bypassed}); }
};

// Gives 0 if the call returns normally. Other exception types pass through and fail the test.
template <class Call>
int codeOf(Call&& call) {
  try {
    call();
  } catch (const CicSignal& s) {
    return s.code();
  }
  return 0;
}

}  // namespace

TEST(MonitorOutput, FreshOutputsAndLookModes) {
  ReportCapture reports;
  MonitorCore core;
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(core.output(i), nullptr);
    EXPECT_EQ(core.output(i)->lookMode(), MonitorOutput::kVideoLook);
    EXPECT_EQ(core.output(i)->lut()->isBypassed(), i != 0) << i;
  }
  EXPECT_EQ(core.setLookMode(0x2000000, 2), 0);
  ASSERT_EQ(core.bypassCalls.size(), 1u);
  EXPECT_EQ(core.bypassCalls[0].first, 0x2000000);
  // Asking for the mode already set succeeds without a second bypass call.
  EXPECT_EQ(core.setLookMode(0x2000000, 2), 0);
  EXPECT_EQ(core.bypassCalls.size(), 1u);
  EXPECT_EQ(core.output(1)->lookMode(), MonitorOutput::kLogView);
  EXPECT_EQ(core.setLookMode(0x2000000, 4), 3);
  EXPECT_EQ(core.setLookMode(0x2000000, 3), 0);
  EXPECT_EQ(core.output(1)->lookMode(), MonitorOutput::kLegacyView);
  EXPECT_EQ(core.setLookMode(0x1000000, 1), 0);  // already the video look
  EXPECT_EQ(core.setLookMode(0x3000000, 1), 3);  // no output on that branch
}

TEST(MonitorOutput, ViewingGammaSaturationAndColorSpace) {
  ColorSpaces registry;
  const DisplayColorSpace* rec709 = registry.colorSpace(ColorSpaceIndex::kRec1886);
  const DisplayColorSpace* p3 = registry.colorSpace(ColorSpaceIndex::kP3D65Gamma26);
  MonitorOutput output(rec709, rec709);
  // The limits 0.5 and 2.0 are themselves accepted.
  EXPECT_EQ(codeOf([&] { output.setViewingGamma(0.4); }), 3);
  EXPECT_EQ(codeOf([&] { output.setViewingGamma(2.1); }), 3);
  EXPECT_EQ(codeOf([&] { output.setViewingGamma(0.5); }), 0);
  EXPECT_EQ(codeOf([&] { output.setViewingGamma(2.0); }), 0);
  EXPECT_EQ(codeOf([&] { output.setViewingSaturation(0.0); }), 3);
  EXPECT_EQ(codeOf([&] { output.setViewingSaturation(2.5); }), 3);

  // The result tells whether the colour space changed.
  EXPECT_FALSE(output.setColorSpace(rec709));
  EXPECT_TRUE(output.setColorSpace(p3));
  EXPECT_FALSE(output.lut()->isBypassed());
  EXPECT_EQ(codeOf([&] { output.setColorSpace(nullptr); }), 3);

  // A calibrated display without a chosen colour space falls back on its
  // calibration when it returns to the video look.
  CalibratedDisplayLut calibrated(rec709);
  calibrated.setTarget(rec709);
  // The output works on the caller's object, so calibrated must outlive it, and its cleared target
  // can be read there.
  MonitorOutput measured(&calibrated);
  EXPECT_TRUE(measured.useLegacyView(rec709));
  EXPECT_EQ(calibrated.target(), nullptr);
}
