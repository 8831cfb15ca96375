#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "app/playback/FramePositionLedger.h"

namespace FramePositionLedgerTests {

namespace {

using LMR::FramePosition;
using LMR::FramePositionLedger;

FramePosition at(int frame) { return FramePosition{30, frame, 0, 29, 100u + static_cast<unsigned>(frame)}; }

// The readouts follow the renders forward only: a frame's position is shown
// once, a position shown at once (stopped) is shown again for the same
// render but keeps its frame from showing it, and nothing older than what
// is shown comes back, whichever way it came.
TEST(FramePositionLedgerTest, ShowsEachRenderOnceAndNeverAnOlderOne) {
  FramePositionLedger ledger;
  for (uint64_t render = 1; render <= 6; ++render) ledger.record(render, at(static_cast<int>(render) * 2));
  enum Way { kFrame, kAtOnce };
  struct Step {
    Way way;
    uint64_t render;
    bool shown;
  } steps[] = {
      {kFrame, 2, true},                        // playing: the viewer shows render 2
      {kFrame, 2, false},                       // the same frame again
      {kFrame, 1, false},                       // a frame passed over, taken late
      {kAtOnce, 2, true},                       // a report of render 2 that was on its way
      {kAtOnce, 1, false},                      // an older one
      {kFrame, 4, true},                        // frame 3 passed over
      {kFrame, 3, false},  {kAtOnce, 5, true},  // stopped: a step, shown at once
      {kFrame, 5, false},                       // its frame then brings nothing
      {kFrame, 6, true},   {kFrame, 7, false},  // no frame of render 7 was recorded
      {kAtOnce, 7, true},                       // a failed frame's position
  };
  for (const Step& step : steps) {
    if (step.way == kAtOnce) {
      EXPECT_EQ(ledger.showsAtOnce(step.render), step.shown) << "at once, render " << step.render;
      continue;
    }
    const std::optional<FramePosition> position = ledger.takeShown(step.render);
    ASSERT_EQ(position.has_value(), step.shown) << "frame, render " << step.render;
    if (!position) continue;
    EXPECT_EQ(position->frame, static_cast<int>(step.render) * 2);
    EXPECT_EQ(position->timecodeWord, 100u + step.render * 2);
  }
}

// Positions whose frames never come (passed over behind a held still) are
// not kept for good: the newest stay, the oldest go.
TEST(FramePositionLedgerTest, KeepsOnlyTheNewestPositions) {
  FramePositionLedger ledger;
  for (uint64_t render = 1; render <= 1000; ++render) ledger.record(render, at(static_cast<int>(render % 30)));
  EXPECT_FALSE(ledger.takeShown(900).has_value());
  ASSERT_TRUE(ledger.takeShown(990).has_value());
  EXPECT_EQ(ledger.takeShown(1000)->frame, 1000 % 30);
}

}  // namespace

}  // namespace FramePositionLedgerTests
