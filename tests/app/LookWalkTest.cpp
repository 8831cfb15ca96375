#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "LookWalk.h"
#include "support/gui/PrivateDisplay.h"

namespace LookWalkTests {

namespace {

unsigned long fromEnvironment(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::stoul(text) : fallback;
}

}  // namespace

// A seeded random walk through the program (LUMORA_WALK_SEED and
// LUMORA_WALK_STEPS choose another; `make walk` runs a long one). Every fault
// found is shown as the shortest sequence of steps found that still fails;
// the shrinking shares one time budget (LUMORA_WALK_SHRINK_SECONDS).
TEST(LookWalk, ColouristActionsKeepLooksFilesAndTheUnsavedMark) {
  std::string reason;
  if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  const auto seed = static_cast<uint32_t>(fromEnvironment("LUMORA_WALK_SEED", 69));
  const size_t count = fromEnvironment("LUMORA_WALK_STEPS", 200);
  const auto shrinkEnd =
      std::chrono::steady_clock::now() + std::chrono::seconds(fromEnvironment("LUMORA_WALK_SHRINK_SECONDS", 120));
  AppTest::LookWalk walk;
  const auto start = std::chrono::steady_clock::now();
  const AppTest::LookWalk::Report report = walk.walk(walk.randomSteps(seed, count));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cout << "walk of seed " << seed << ": " << report.performed << " steps performed, " << report.skipped
            << " not possible when drawn, " << report.findings.size() << " faults, "
            << 1000.0 * took.count() / static_cast<double>(std::max<size_t>(report.performed, 1)) << " ms a step\n";
  for (const AppTest::LookWalk::Finding& finding : report.findings) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(shrinkEnd - std::chrono::steady_clock::now());
    const std::vector<AppTest::WalkStep> shortest = walk.shrink(finding, std::max(left, std::chrono::seconds(0)));
    ADD_FAILURE() << finding.failure.check << ": " << finding.failure.detail
                  << "\nshortest sequence found (steps the user could not take when drawn left out):\n"
                  << walk.describe(shortest);
  }
}

// Sequences walks once found failing, replayed as they were shrunk.
TEST(LookWalk, SequencesOnceFoundFailingHold) {
  std::string reason;
  if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  using AppTest::LookWalk;
  const std::vector<std::vector<AppTest::WalkStep>> sequences = {
      // A look saved while hidden, then a still starting a fresh look:
      // stepping back to the saved look shows it as saved.
      {LookWalk::step("open look"), LookWalk::step("load user LUT"), LookWalk::step("LOOK off"),
       LookWalk::step("open sequence", 1), LookWalk::step("open still", 1), LookWalk::step("step backwards"),
       LookWalk::step("undo")},
      // A still's fresh look, edited, stepped back to and saved: the edit
      // belongs to the saved file too, not to the look before the still.
      {LookWalk::step("open still"), LookWalk::step("video look", 6), LookWalk::step("step backwards"),
       LookWalk::step("save", 1), LookWalk::step("edit CDL", 38), LookWalk::step("step backwards")},
      {LookWalk::step("video look", 13), LookWalk::step("step backwards"), LookWalk::step("step backwards"),
       LookWalk::step("save", 1), LookWalk::step("open clip", 1), LookWalk::step("step backwards")},
      {LookWalk::step("video look", 5), LookWalk::step("undo"), LookWalk::step("open sequence", 1),
       LookWalk::step("save", 1), LookWalk::step("step backwards")},
      {LookWalk::step("open clip", 1), LookWalk::step("close"), LookWalk::step("edit CDL", 4),
       LookWalk::step("step backwards")},
      {LookWalk::step("save", 1), LookWalk::step("change look file outside"), LookWalk::step("save", 4),
       LookWalk::step("save to library"), LookWalk::step("open clip", 1), LookWalk::step("load user LUT"),
       LookWalk::step("open clip", 7), LookWalk::step("open look", 5), LookWalk::step("undo"),
       LookWalk::step("step backwards")},
      // Another target colour space for new looks: a new look after Yes to
      // the question is not marked unsaved, and steps back keep each look's
      // target.
      {LookWalk::step("edit CDL"), LookWalk::step("preferences", 12), LookWalk::step("new look")},
      {LookWalk::step("preferences", 12), LookWalk::step("close"), LookWalk::step("step backwards")},
      {LookWalk::step("preferences", 12), LookWalk::step("open look from the library"), LookWalk::step("new look"),
       LookWalk::step("undo")},
      // A look file opened while NACRE is pressed: the look editor stays off
      // with the picture without the look.
      {LookWalk::step("NACRE"), LookWalk::step("open look from the library")},
      // Footage opened under NACRE brings the look display back with the
      // look the footage brought, not the look NACRE was pressed on.
      {LookWalk::step("edit CDL"), LookWalk::step("save", 1), LookWalk::step("NACRE"), LookWalk::step("open clip")},
      {LookWalk::step("video look"), LookWalk::step("NACRE"), LookWalk::step("save", 1),
       LookWalk::step("open sequence", 2)},
      // Ctrl+Shift+P in full-screen mode 1 exports the CDL and takes no
      // snapshot of the viewer.
      {LookWalk::step("full screen"), LookWalk::step("export CDL")},
      // A new look under NACRE keeps the look editor off.
      {LookWalk::step("NACRE"), LookWalk::step("open look from the library"), LookWalk::step("new look")},
      // An edit dropped for a new look under another target: stepping back
      // to the fresh look and undoing there leaves no unsaved mark.
      {LookWalk::step("preferences", 12), LookWalk::step("edit CDL", 15), LookWalk::step("new look", 0),
       LookWalk::step("step backwards"), LookWalk::step("undo")},
      // Two untitled looks alike, stepped back into the older one and saved
      // under a name: the name is the older look's, not the newer one's.
      {LookWalk::step("edit CDL", 36), LookWalk::step("new look", 0), LookWalk::step("load user LUT", 1),
       LookWalk::step("step backwards"), LookWalk::step("step backwards"), LookWalk::step("step backwards"),
       LookWalk::step("edit CDL", 9), LookWalk::step("open sequence", 11), LookWalk::step("undo")},
      // A step between looks alike but for different targets.
      {LookWalk::step("preferences", 12), LookWalk::step("new look"), LookWalk::step("undo")},
      // A demo look hidden by LOOK off: its lock still holds Save, and Save
      // As writes it under the user's name.
      {LookWalk::step("demo look", 1), LookWalk::step("LOOK off"), LookWalk::step("save as", 1)},
      // Two clips' looks alike are two looks: saving the second names only
      // it.
      {LookWalk::step("open clip", 0), LookWalk::step("open clip", 1), LookWalk::step("save to library"),
       LookWalk::step("step backwards")},
      {LookWalk::step("preferences", 12), LookWalk::step("new look"), LookWalk::step("save as", 1),
       LookWalk::step("undo")},
      // Back from a demo look to the user's own: the lock goes.
      {LookWalk::step("save to library"), LookWalk::step("edit CDL", 1), LookWalk::step("demo look", 5),
       LookWalk::step("undo"), LookWalk::step("demo look", 8)},
      // The same clip opened twice gives two untitled looks alike: Undo
      // goes back to the first, an edit there is the first's, and a save of
      // the second does not name it.
      {LookWalk::step("open clip", 0), LookWalk::step("open clip", 0), LookWalk::step("undo"),
       LookWalk::step("edit CDL", 0), LookWalk::step("undo"), LookWalk::step("load user LUT", 0),
       LookWalk::step("save to library"), LookWalk::step("undo")},
      // A clip's look over a look file with a note has none: a save writes
      // none, and a step back brings the file's note again.
      {LookWalk::step("open look", 1), LookWalk::step("open clip"), LookWalk::step("save to library"),
       LookWalk::step("step backwards")},
      // The menu's shortcuts while its bar is hidden (full-screen mode 1)
      // leave the transport and the in and out points alone: Ctrl+L
      // exports a LUT and does not play, Ctrl+O opens a look and leaves the
      // out point.
      {LookWalk::step("full screen"), LookWalk::step("open clip"), LookWalk::step("export LUT")},
      {LookWalk::step("full screen"), LookWalk::step("open clip"), LookWalk::step("play / stop"),
       LookWalk::step("open look")},
      // A step back to a look file with a flagged user LUT and design data
      // brings both back: the look is as its file holds it, unmarked, and
      // a save leaves the file as it was.
      {LookWalk::step("open look", 2), LookWalk::step("open look", 0), LookWalk::step("edit CDL", 1),
       LookWalk::step("step backwards"), LookWalk::step("step backwards"), LookWalk::step("save")},
      // A clip opened while another plays shows none of the other's frames
      // still on their way under its own readouts.
      {LookWalk::step("open clip", 0), LookWalk::step("play / stop"), LookWalk::step("open clip", 1),
       LookWalk::step("open clip", 0)},
  };
  LookWalk walk;
  for (const std::vector<AppTest::WalkStep>& steps : sequences) {
    const LookWalk::Report report = walk.walk(steps);
    EXPECT_EQ(report.performed, steps.size()) << walk.describe(steps);
    for (const LookWalk::Finding& finding : report.findings) {
      ADD_FAILURE() << finding.failure.check << ": " << finding.failure.detail << "\n" << walk.describe(steps);
    }
  }
}

}  // namespace LookWalkTests
