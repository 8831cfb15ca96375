#include "base/FrameTimeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Stage = FrameTimeline::Stage;

FrameTimeline::Moment at(double milliseconds, Stage stage) {
  return {static_cast<int64_t>(milliseconds * 1.0e6), stage};
}

// A queue's ends: each taken frame answers the oldest one queued, marks of
// other stages between them count for nothing, and a stage without its end
// gives 0.
TEST(FrameTimeline, SpansPairTheOldestOpenMarkWithTheNextEnd) {
  const std::vector<FrameTimeline::Moment> moments = {
      at(0, Stage::kQueued), at(1, Stage::kDrawStart), at(2, Stage::kQueued),
      at(4, Stage::kTaken),  at(5, Stage::kQueued),    at(9, Stage::kTaken),
      at(11, Stage::kTaken), at(12, Stage::kTaken),    at(13, Stage::kDecodeStart)};
  // Spans 4, 7 and 6 (the fourth taken frame has none queued).
  EXPECT_DOUBLE_EQ(FrameTimeline::medianMilliseconds(moments, Stage::kQueued, Stage::kTaken), 6.0);
  EXPECT_DOUBLE_EQ(FrameTimeline::medianMilliseconds(moments, Stage::kDecodeStart, Stage::kDecodeEnd), 0.0);
  EXPECT_DOUBLE_EQ(FrameTimeline::medianMilliseconds({}, Stage::kQueued, Stage::kTaken), 0.0);
}

// Marks count only between start and stop, in the order they were made;
// a start forgets the marks before it.
TEST(FrameTimeline, KeepsMarksOnlyWhileOn) {
  FrameTimeline::mark(Stage::kDrawn);
  FrameTimeline::start();
  FrameTimeline::mark(Stage::kDrawStart);
  FrameTimeline::mark(Stage::kDrawn);
  FrameTimeline::stop();
  FrameTimeline::mark(Stage::kQueued);
  std::vector<FrameTimeline::Moment> kept = FrameTimeline::moments();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].stage, Stage::kDrawStart);
  EXPECT_EQ(kept[1].stage, Stage::kDrawn);
  EXPECT_LE(kept[0].nanoseconds, kept[1].nanoseconds);
  FrameTimeline::start();
  FrameTimeline::stop();
  EXPECT_TRUE(FrameTimeline::moments().empty());
}

}  // namespace
