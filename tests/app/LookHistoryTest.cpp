#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "support/TemporaryFolder.h"

namespace LookHistoryTests {

namespace {

// The look's 3D LUT as the viewer gets it, component by component.
std::vector<int> lutOf(LMR::LookModel& model) {
  const LMR::LookModel::Lut3d& lut = model.getLut3d();
  std::vector<int> values;
  for (int i = 0; i < 33 * 33 * 33; ++i) {
    values.insert(values.end(), {lut.m_data[i].r, lut.m_data[i].g, lut.m_data[i].b});
  }
  return values;
}

// A history on a real look model; looks are told apart by their red slope.
class LookHistoryTest : public ::testing::Test {
 protected:
  LookHistoryTest() : history(model, trace) {
    history.menuItemEnabled.connect([this](const std::string& item, bool on) { menu[item] = on; });
    history.toggleTextChanged.connect([this](const std::string& text) { toggleText = text; });
    model.parameterChangeMarker.connect([this](unsigned id, bool on) { markers[id] = on; });
  }

  void appendLook(double redSlope) {
    model.setSlope({redSlope, 1.0, 1.0});
    history.append();
  }

  double redSlope() {
    double slope[3];
    model.getSlope(slope);
    return slope[0];
  }

  // The history follows `current` as the window's look file.
  void bindCurrentFile() {
    history.bindLookFile([this] { return current; }, [this](const LMR::LookFileRef& file) { current = file; });
  }

  void saveAs(const std::string& path) {
    model.setModified(false);
    current.path = path;
    history.lookFileSaved();
  }

  size_t traceLines() const {
    const std::string text = trace.str();
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  LMR::LookModel model;
  std::ostringstream trace;
  LMR::LookHistory history;
  std::map<std::string, bool> menu;
  std::string toggleText;
  std::map<unsigned, bool> markers;
  LMR::LookFileRef current;
};

constexpr double A = 1.0, B = 1.1, C = 1.2, D = 1.3;

enum Action { Back, Forward, Toggle };

struct Step {
  Action action;
  double look;  // the red slope shown afterwards
  size_t position;
  int undo, redo;    // -1: not announced by this step
  const char* text;  // "": not announced by this step
};

struct Scenario {
  const char* name;
  std::vector<double> history;
  std::vector<Step> steps;
};

TEST_F(LookHistoryTest, StepsAndTogglesFollowThePositionTable) {
  const std::vector<Scenario> scenarios = {
      {"back and forth over [A, B]",
       {A, B},
       {{Back, A, 0, 0, 1, "Undo"}, {Forward, B, 1, 1, 0, "Undo"}, {Forward, B, 1, -1, -1, ""}}},
      {"toggle over [A, B]",
       {A, B},
       {{Toggle, A, 0, 0, 1, "Redo"},
        {Toggle, B, 1, 1, 0, "Undo"},
        {Toggle, A, 0, 0, 1, "Redo"},
        {Toggle, B, 1, 1, 0, "Undo"}}},
      {"a single look cannot go back", {A}, {{Back, A, 1, -1, -1, ""}, {Forward, A, 1, -1, -1, ""}}},
      {"back twice over [A, B, C], then forward",
       {A, B, C},
       {{Back, B, 1, -1, 1, "Undo"}, {Back, A, 0, 0, 1, "Undo"}, {Forward, B, 1, 1, -1, "Undo"}}},
      {"toggle from the middle returns there",
       {A, B, C},
       {{Back, B, 1, -1, 1, "Undo"},
        {Back, A, 0, 0, 1, "Undo"},
        {Toggle, C, 2, 1, 0, "Undo"},
        {Toggle, A, 0, 0, 1, "Redo"}}},
  };
  for (const Scenario& scenario : scenarios) {
    LMR::LookModel look;
    std::ostringstream log;
    LMR::LookHistory steps(look, log);
    std::map<std::string, bool> items;
    std::string text;
    steps.menuItemEnabled.connect([&](const std::string& item, bool on) { items[item] = on; });
    steps.toggleTextChanged.connect([&](const std::string& t) { text = t; });
    for (double red : scenario.history) {
      look.setSlope({red, 1.0, 1.0});
      steps.append();
    }
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      items.clear();
      text.clear();
      if (step.action == Back) steps.stepBackwards();
      if (step.action == Forward) steps.stepForwards();
      if (step.action == Toggle) steps.toggle();
      const std::string where = std::string(scenario.name) + ", step " + std::to_string(i);
      double slope[3];
      look.getSlope(slope);
      EXPECT_DOUBLE_EQ(slope[0], step.look) << where;
      EXPECT_EQ(steps.getPosition(), step.position) << where;
      EXPECT_EQ(items.count("mMenuItemUndo") ? int(items["mMenuItemUndo"]) : -1, step.undo) << where;
      EXPECT_EQ(items.count("mMenuItemRedo") ? int(items["mMenuItemRedo"]) : -1, step.redo) << where;
      EXPECT_EQ(text, step.text) << where;
    }
  }
}

TEST_F(LookHistoryTest, AnEditAfterSteppingBackAppendsAndBackGoesToTheNewestButOne) {
  appendLook(A);
  appendLook(B);
  appendLook(C);
  history.toggle();
  ASSERT_DOUBLE_EQ(redSlope(), B);
  ASSERT_EQ(toggleText, "Redo");
  appendLook(D);
  EXPECT_EQ(history.getSnapshots().size(), 4u);
  EXPECT_EQ(history.getPosition(), 4u);
  EXPECT_TRUE(menu["mMenuItemUndo"]);
  EXPECT_TRUE(menu["mMenuItemToggle"]);
  // Nothing lies ahead of the newest look: Step Forwards, enabled by the
  // step back, would do nothing.
  ASSERT_TRUE(menu.count("mMenuItemRedo"));
  EXPECT_FALSE(menu["mMenuItemRedo"]);
  // The newest look is on screen: the toggle undoes, and says so.
  EXPECT_EQ(toggleText, "Undo");
  history.stepBackwards();
  EXPECT_DOUBLE_EQ(redSlope(), C);
}

TEST_F(LookHistoryTest, TraceLinesOfAppendAndSteps) {
  appendLook(A);
  appendLook(B);
  const size_t before = traceLines();
  appendLook(C);
  EXPECT_EQ(traceLines() - before, 4u);
  EXPECT_NE(trace.str().find("MainWindow::setLookModelInList()\n"
                             "MainWindow::setLookModelInList() - iteratorIndex: 1\n"
                             "MainWindow::setLookModelInList() - iteratorIndex: 2\n"
                             "MainWindow::setLookModelInList() - iteratorIndex: 3\n"),
            std::string::npos)
      << trace.str();
  trace.str("");
  history.stepBackwards();
  EXPECT_EQ(trace.str(),
            "MainWindow::undoSlot() - iteratorIndex: 3\n"
            "MainWindow::setLookModelFromList() - iteratorIndex: 1\n");
  trace.str("");
  history.toggle();
  EXPECT_EQ(trace.str(),
            "MainWindow::toggleSlot() - iteratorIndex: 1\n"
            "MainWindow::setLookModelFromList() - iteratorIndex: 2\n");
}

// Every value goes round: a snapshot read from the model and written back
// restores all twenty, and the markers name exactly the ones that differ.
TEST_F(LookHistoryTest, SnapshotsCarryAllValuesAndMarkersNameTheDifferences) {
  history.setReferenceLook(LMR::LookHistory::read(model));
  history.append();
  model.setSlope({1.0, 1.25, 1.0});
  model.setPower({0.9, 1.0, 1.0});
  model.setKnee(0.7);
  model.setMagentaSaturation(1.5);
  const LMR::LookSnapshot edited = LMR::LookHistory::read(model);
  markers.clear();
  history.append();
  std::map<unsigned, bool> expected;
  for (unsigned id : LMR::LookSnapshot::kParameterIds) expected[id] = false;
  for (unsigned id : {3012u, 3021u, 4002u, 5066u}) expected[id] = true;
  EXPECT_EQ(markers, expected);

  history.stepBackwards();
  const LMR::LookSnapshot original = LMR::LookHistory::read(model);
  EXPECT_EQ(original.values, history.getReferenceLook().values);
  history.stepForwards();
  EXPECT_EQ(LMR::LookHistory::read(model).values, edited.values);

  // A reference that holds a NaN differs from every look.
  LMR::LookSnapshot reference = history.getReferenceLook();
  reference.values[13] = std::numeric_limits<double>::quiet_NaN();
  history.setReferenceLook(reference);
  markers.clear();
  history.markChangedParameters(false);
  EXPECT_TRUE(markers[5040]);
}

// Before the first snapshot and past the newest there is nothing to compare:
// no marker, no crash.
TEST_F(LookHistoryTest, MarkersAtTheEndsOfTheHistoryAreSkipped) {
  history.markChangedParameters(true);
  history.markChangedParameters(false);
  EXPECT_TRUE(markers.empty());
  appendLook(A);
  appendLook(B);
  history.stepBackwards();
  ASSERT_EQ(history.getPosition(), 0u);
  markers.clear();
  history.markChangedParameters(true);
  EXPECT_TRUE(markers.empty());
  history.markChangedParameters(false);
  EXPECT_EQ(markers.size(), LMR::LookSnapshot::kValueCount);
}

// The history records the user 3D LUT's name of each look; a name without a
// LUT in force loads nothing: the look's own name stays.
TEST_F(LookHistoryTest, RestoringANameAloneLeavesTheUserLutAlone) {
  CameraImageCore::Kova2LookFile& lookFile = model.getCameraImageCore()->lookFile();
  lookFile.setLutFileName("first.cube", 11);
  appendLook(A);
  lookFile.setLutFileName("second.cube", 12);
  appendLook(B);
  EXPECT_EQ(history.getSnapshots()[0].userLutName, "first.cube");
  EXPECT_EQ(history.getSnapshots()[1].userLutName, "second.cube");
  const bool loaded = model.isUserLutLoaded();
  history.stepBackwards();
  ASSERT_DOUBLE_EQ(redSlope(), A);
  std::string name;
  model.getLookFileLutName(name);
  EXPECT_EQ(name, "second.cube");
  EXPECT_EQ(model.isUserLutLoaded(), loaded);
}

// Saves and renames carry the file along the history: a look without a
// file takes the one it is saved to, back to its first step; a look saved
// under another name leaves its earlier steps with the file they came
// from; a rename moves the steps of the file. The unsaved mark compares
// each step with what its file holds.
TEST_F(LookHistoryTest, StepsFollowTheirLookFileThroughSavesAndRenames) {
  bindCurrentFile();
  appendLook(A);
  saveAs("x.kvl");
  appendLook(B);
  saveAs("y.kvl");
  appendLook(C);
  saveAs("y.kvl");
  current.path = "z.kvl";
  history.lookFileRenamed("y.kvl");

  const struct {
    Action action;
    double slope;
    const char* path;
    bool modified;
  } steps[] = {
      {Back, B, "x.kvl", true},
      {Back, A, "x.kvl", false},
      {Forward, B, "x.kvl", true},
      {Forward, C, "z.kvl", false},
  };
  for (const auto& step : steps) {
    if (step.action == Back) history.stepBackwards();
    if (step.action == Forward) history.stepForwards();
    EXPECT_EQ(redSlope(), step.slope);
    EXPECT_EQ(current.path, step.path) << step.slope;
    EXPECT_EQ(model.isModified(), step.modified) << step.slope;
  }
}

// A look's target colour space is part of it: a step back to a look made
// for another target brings that target back, and the look is as its file
// holds it.
TEST_F(LookHistoryTest, StepsBringTheTargetColorSpaceOfTheirLookBack) {
  bindCurrentFile();
  model.setTargetColorSpace("P3-D65");
  appendLook(A);
  saveAs("p3.kvl");
  // Another look, opened with its own target.
  current.path = "rec709.kvl";
  model.setTargetColorSpace("Rec. 709");
  appendLook(B);
  saveAs("rec709.kvl");

  history.stepBackwards();
  EXPECT_EQ(redSlope(), A);
  EXPECT_EQ(model.getTargetColorSpaceName(), "P3-D65");
  EXPECT_FALSE(model.isModified());
  history.stepForwards();
  EXPECT_EQ(model.getTargetColorSpaceName(), "Rec. 709");
  EXPECT_FALSE(model.isModified());
}

// Loading a user LUT over a video edit and removing it again are steps:
// stepping back brings the video look (and its picture) back, stepping
// forwards the LUT, and a removed LUT comes back from the history.
TEST_F(LookHistoryTest, LoadingAndRemovingAUserLutAreSteps) {
  TestSupport::TemporaryFolder folder("lumora-history");
  const std::string cube = folder.file("warm.cube");
  AppTest::writeWarmCube(cube);
  model.setGamma(1.0625);
  history.append();
  const std::vector<int> videoLook = lutOf(model);
  ASSERT_FALSE(model.loadLutFile(cube).isError);
  history.append();
  const std::vector<int> lutLook = lutOf(model);
  ASSERT_NE(videoLook, lutLook);

  history.stepBackwards();
  EXPECT_FALSE(model.isUserLutEnabled());
  EXPECT_EQ(model.getUserLutTable(), nullptr);
  EXPECT_FALSE(model.getCameraImageCore()->hasUser3DLut());
  double gamma = 0;
  model.getGamma(gamma);
  EXPECT_EQ(gamma, 1.0625);
  EXPECT_EQ(lutOf(model), videoLook);

  history.stepForwards();
  EXPECT_TRUE(model.isUserLutEnabled());
  EXPECT_EQ(model.getUserLutName(), "warm.cube");
  EXPECT_EQ(model.getUserLutTable(), history.getSnapshots()[1].userLut);
  EXPECT_EQ(lutOf(model), lutLook);

  model.disableUserLut();
  history.append();
  ASSERT_EQ(history.getSnapshots()[2].userLut, nullptr);
  history.stepBackwards();
  EXPECT_TRUE(model.isUserLutEnabled());
  EXPECT_EQ(lutOf(model), lutLook);
}

}  // namespace

}  // namespace LookHistoryTests
