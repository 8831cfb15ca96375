#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GpuFixture.h"
#include "MainWindowFixture.h"
#include "app/LookHistory.h"
#include "app/LookModel.h"
#include "app/LookPanel.h"
#include "app/MainWindow.h"
#include "app/SlopeOffsetPowerTab.h"
#include "app/Viewer.h"
#include "gui/ApplicationWindows.h"
#include "gui/ColorWheel.h"
#include "gui/Splitter.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/InfoOverlay.h"
#include "sefra/sefra1DLUT.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// The shown main window driven through the X server with xdotool, as a user
// would drive it.
class MainWindowDesktopTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (IsSkipped()) return;
    window->initGui();
    window->show();
    // A title of its own to find the window by; later titles keep the id.
    const std::string title = "Lumora desktop test " + std::to_string(getpid());
    window->setTitle(title);
    std::string output;
    ASSERT_TRUE(runUntil([&] {
      output.clear();
      TestSupport::runProgram({"xdotool", "search", "--name", "^" + title + "$"}, &output);
      return !output.empty();
    }));
    windowId = output.substr(0, output.find('\n'));
  }

  bool runUntil(const std::function<bool()>& condition) {
    for (int pass = 0; pass < 2000; ++pass) {
      if (condition()) return true;
      application->runPasses(1);
    }
    return condition();
  }

  int xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return TestSupport::runProgram(arguments);
  }

  // Where a control inside the look panel sits in the window: the panel's
  // children are laid out in its own offscreen picture.
  int panelToWindowX(Gui::Object& control) {
    LMR::LookPanel& panel = *window->getLookPanel();
    return panel.getX(false) + control.getX(true) - panel.getX(true);
  }
  int panelToWindowY(Gui::Object& control) {
    LMR::LookPanel& panel = *window->getLookPanel();
    return panel.getY(false) + control.getY(true) - panel.getY(true);
  }

  std::string windowId;
};

// A drag on the slope wheel of the shown look panel edits the look while it
// moves; the pre-LUT textures and the matrix the viewer then holds give the
// ASC CDL of OpenColorIO on a ramp within 2 codes in 16 bits, and the
// release appends one snapshot to the history.
TEST_F(MainWindowDesktopTest, SlopeDragReachesTheViewerAsTheAscCdl) {
  LMR::LookModel& model = *window->getLookModel();
  model.setOffset({0.02, 0.0, -0.01});
  model.setPower({1.1, 0.95, 1.0});
  model.setSaturation(1.3);
  window->toggleLookEditor();
  application->runPasses(2);
  const size_t snapshots = window->getLookHistory()->getSnapshots().size();

  Gui::ColorWheel& wheel = window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel();
  const int cx = panelToWindowX(wheel) + wheel.getWidth() / 2;
  const int cy = panelToWindowY(wheel) + wheel.getHeight() / 2;
  ASSERT_EQ(xdotool({"mousemove", "--window", windowId, std::to_string(cx), std::to_string(cy), "mousedown", "1"}), 0);
  application->runPasses(2);
  for (int step = 1; step <= 3; ++step) {
    ASSERT_EQ(xdotool({"mousemove", "--window", windowId, std::to_string(cx + 9 * step), std::to_string(cy - 5 * step)}),
              0);
    application->runPasses(2);
  }
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  ASSERT_TRUE(runUntil([&] { return window->getLookHistory()->getSnapshots().size() > snapshots; }));
  application->runPasses(4);
  EXPECT_EQ(window->getLookHistory()->getSnapshots().size(), snapshots + 1);

  double slope[3];
  model.getSlope(slope);
  ASSERT_GT(slope[0], 1.0) << "dragged right and up, towards red";
  ASSERT_NE(slope[0], slope[2]);

  TestSupport::TemporaryFolder folder;
  {
    std::ofstream luts(folder.file("prelut.raw"), std::ios::binary);
    for (int c = 0; c < 3; ++c) {
      ASSERT_NE(window->getPreLut(c), nullptr);
      const std::vector<uint16_t> table = readTexture16(*window->getPreLut(c));
      ASSERT_EQ(table.size(), 65536u) << c;
      luts.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size() * 2));
    }
  }
  {
    double matrix[9];
    model.getCdlMatrix(matrix);
    std::ofstream out(folder.file("matrix.txt"));
    out.precision(17);
    for (double value : matrix) out << value << "\n";
    double offset[3], power[3], saturation = 0.0;
    model.getOffset(offset);
    model.getPower(power);
    model.getSaturation(saturation);
    std::ofstream cdl(folder.file("cdl.txt"));
    cdl.precision(17);
    for (const double* values : {slope, offset, power})
      for (int c = 0; c < 3; ++c) cdl << values[c] << "\n";
    cdl << saturation << "\n";
  }
  std::string output;
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     LUMORA_SOURCE_DIR "/tests/app/data/cdl_check.py", folder.path()},
                                    &output),
            0);
  EXPECT_LE(std::stod(output), 2.0) << "largest difference in 16-bit codes";
}

// Tab typed on the keyboard cycles normal, viewer with toolbars, viewer only
// and back to normal.
TEST_F(MainWindowDesktopTest, TabKeyCyclesTheFullScreenModes) {
  for (int expected : {1, 2, 0}) {
    ASSERT_EQ(xdotool({"key", "--window", windowId, "Tab"}), 0);
    EXPECT_TRUE(runUntil([&] { return window->getFullScreenMode() == expected; })) << expected;
  }
  EXPECT_TRUE(window->getSplitter()->isVisible());
}

}  // namespace
