/*
 * Tests the about dialog from its text to its pixels. Several component notices are compared with
 * the versions that pkg-config and Python report, layout and visibility are read from a dialog
 * built on the main window, and a screenshot shows the drawn result. Showing depends on the
 * window's input grabs, so the test that pushes a grab also removes it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "ViewerFixture.h"
#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/ComponentNotices.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/Resource.h"
#include "gui/ScrollingArea.h"
#include "gui/Window.h"
#include "support/ExternalProgram.h"

namespace AboutDialogTests {

namespace {

// A failing command is reported but does not stop the test; output without a line feed comes back
// whole.
std::string firstLine(const std::vector<std::string>& command) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram(command, &output), 0) << command.front();
  return output.substr(0, output.find('\n'));
}

// The versions the notices name, as other programs on the system see the
// same libraries.
TEST(ComponentNotices, NameTheLinkedComponentsWithTheirVersions) {
  const std::string text = LMR::ComponentNotices::text();
  std::string lcms = firstLine({"pkg-config", "--modversion", "lcms2"});
  // The notices give Little CMS as one number: 2.12 loses its dot here and gains a 0 below,
  // becoming 2120.
  lcms.erase(lcms.find('.'), 1);
  struct Case {
    const char* component;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"OpenColorIO", "Using OpenColorIO version " + firstLine({"pkg-config", "--modversion", "OpenColorIO"})},
      {"OpenEXR", "Using OpenEXR " + firstLine({"pkg-config", "--modversion", "OpenEXR"})},
      {"libpng", "Using libpng version " + firstLine({"pkg-config", "--modversion", "libpng"})},
      {"Little CMS", "Using Little CMS version " + lcms + "0"},
      {"zlib", "running against zlib " + firstLine({TestSupport::pythonInterpreter(), "-c",
                                                    "import zlib; print(zlib.ZLIB_RUNTIME_VERSION)"})},
      {"boost", "Using boost version 1.74.0"},
      {"libjpeg", "Using libjpeg version "},
      {"FreeType", "Using FreeType version 2."},
      {"TinyXML", "Using tinyxml version 2."},
      {"GLEW", "Using The OpenGL Extension Wrangler Library version 2."},
      {"Python", "Using Python version " + firstLine({TestSupport::pythonInterpreter(), "-c", "import platform; print(platform.python_version())"})},
  };
  for (const Case& c : cases) EXPECT_NE(text.find(c.expected), std::string::npos) << c.component << "\n" << text;
  // The JPEG library's version line carries its version, not an empty text.
  const size_t jpeg = text.find("Using libjpeg version ");
  // 22 is the length of the text searched for, so this is the first character after it.
  EXPECT_NE(text[jpeg + 22], '\n');
  // Paragraphs apart by one empty line; one line feed at the end.
  EXPECT_EQ(text.substr(text.size() - 2, 1) != "\n", true);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
}

class AboutDialogTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A skip in the base returns from the base's SetUp only, so this one has to stop by itself.
    if (IsSkipped()) return;
    window->resize(1400, 800);
    window->getResource()->load(window.get());
    dialog = std::make_unique<LMR::AboutDialog>(window.get());
    dialog->setVisible(false);
  }

  void TearDown() override {
    // The dialog was built on the window, so it is destroyed before the base tears down.
    dialog.reset();
    MainWindowFixture::TearDown();
  }

  std::unique_ptr<LMR::AboutDialog> dialog;
};

TEST_F(AboutDialogTest, VersionBesideTheNoticesAndTheLogoOverIt) {
  EXPECT_EQ(dialog->getName(), "LMR About Dialog");
  EXPECT_EQ(dialog->getVersionLabel()->getText(), std::string("LumoraAppTest ") + LMR::MainWindow::kApplicationVersion);
  EXPECT_EQ(dialog->getNoticesLabel()->getText(), LMR::ComponentNotices::text());
  Gui::Label& version = *dialog->getVersionLabel();
  EXPECT_EQ(version.getX(false), 20);
  // The logo starts at 54 and is 64 high, so the label begins right under it at 118.
  EXPECT_EQ(version.getY(false), 34 + 64 + 20);
  EXPECT_EQ(dialog->getLogoY(), 34 + 20);
  // Centred on the label: at a label width of 164 the logo starts at 20 + 50 = 70.
  EXPECT_EQ(dialog->getLogoX(), 20 + std::abs(version.getWidth() - 64) / 2);
  Gui::ScrollingArea& area = *dialog->getNoticesArea();
  EXPECT_EQ(area.getX(false), 20 + version.getWidth() + 20);
  EXPECT_EQ(area.getY(false), 34 + 20);
  // The notices are taller than the area: it scrolls.
  EXPECT_GT(dialog->getNoticesLabel()->getHeight(), area.getHeight());
}

TEST_F(AboutDialogTest, ResizingStretchesTheNoticesAndKeepsOkInTheCorner) {
  Gui::Button& ok = *dialog->getOkButton();
  Gui::ScrollingArea& area = *dialog->getNoticesArea();
  // The sizes grow and then shrink, so a layout that only follows growth fails. At 740 x 400 the
  // button sits at 618, 350.
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{740, 400}, {900, 620}, {600, 300}}) {
    dialog->resize(width, height);
    EXPECT_EQ(ok.getX(false), width - 122) << width;
    EXPECT_EQ(ok.getY(false), height - 50) << width;
    EXPECT_EQ(ok.getWidth(), 100);
    EXPECT_EQ(area.getWidth(), width - area.getX(false) - 20) << width;
    EXPECT_EQ(area.getHeight(), height - 34 - ok.getHeight() - 60) << width;
  }
}

TEST_F(AboutDialogTest, ShowingWaitsForOtherGrabsAndHidingAlwaysWorks) {
  Gui::Object other(window.get(), -1);
  window->pushGrab(&other, Gui::kGrabAll);
  // Refused while another object holds the grab; the call is made again once it is gone.
  dialog->setVisible(true);
  EXPECT_FALSE(dialog->isVisible());
  window->removeGrab(&other);
  dialog->setVisible(true);
  EXPECT_TRUE(dialog->isVisible());
  // This grab comes after the dialog was shown, yet hiding must still work.
  window->pushGrab(&other, Gui::kGrabAll);
  dialog->setVisible(false);
  EXPECT_FALSE(dialog->isVisible());
  window->removeGrab(&other);
  dialog->setVisible(true);
  // Fires the button's signal directly, with the button as sender, without mouse input.
  dialog->getOkButton()->clicked(*dialog->getOkButton());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(window->hasGrab());
}

TEST_F(MainWindowFixture, TheAboutEntryTogglesTheDialog) {
  window->initGui();
  LMR::AboutDialog& about = *window->getDialogs()->getAboutDialog();
  EXPECT_FALSE(about.isVisible());
  window->getDialogs()->toggleAbout();
  EXPECT_TRUE(about.isVisible());
  // Centred across the window: a dialog 740 wide in a client area 1400 wide starts at 330.
  EXPECT_EQ(about.getX(false), (window->getClientWidth() - about.getWidth()) / 2);
  window->getDialogs()->toggleAbout();
  EXPECT_FALSE(about.isVisible());
  EXPECT_FALSE(window->hasGrab());
}

using AboutScreenshot = ViewerFixture;

TEST_F(AboutScreenshot, OurLogoOverTheVersionOnTheDarkBody) {
  LMR::AboutDialog dialog(window.get());
  dialog.setVisible(false);
  // Placed while hidden; the samples below add the same 100 and 60 to reach window coordinates.
  dialog.setPosition(100, 60, false);
  dialog.setVisible(true);
  const Screenshot shot = shoot("about");
  ASSERT_GT(shot.width, 800);
  // The body is grey 33 below the version label.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(shot.at(100 + 30, 60 + 360, c), 33, 2);
  // The logo differs from the body.
  int drawn = 0;
  // Counts pixels of the 64 x 64 logo square whose green is below 17 or above 49; more than 400 of
  // the 4096, about a tenth, must differ.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (std::abs(shot.at(100 + dialog.getLogoX() + x, 60 + dialog.getLogoY() + y, 1) - 33) > 16) ++drawn;
  EXPECT_GT(drawn, 400);
}

}  // namespace

}  // namespace AboutDialogTests
