#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "MainWindowFixture.h"
#include "PreLutCheck.h"
#include "WindowClose.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/Settings.h"
#include "gui/Splitter.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/InfoOverlay.h"
#include "sefra/sefra1DLUT.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"

namespace MainWindowDesktopTests {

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

  std::string lookEditorItemText() {
    auto* item = dynamic_cast<Gui::MenuItemLinux*>(window->getMainMenu()->getItem("mMenuItemLookEditor"));
    return item ? item->getLabel()->getText() : std::string();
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

  EXPECT_LE(AppTest::preLutDifferenceFromOcio(*window), 2.0) << "largest difference in 16-bit codes";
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

// The look editor's key 'c' shows the panel centred over the bottom of the
// viewer, where it stays when the window changes size; the menu item names
// the next action; 'c' again hides it.
TEST_F(MainWindowDesktopTest, KeyCShowsAndHidesTheLookPanelOverTheViewer) {
  LMR::LookPanel& panel = *window->getLookPanel();
  LMR::Viewer& viewer = *window->getViewer();
  ASSERT_FALSE(panel.isVisible());
  EXPECT_EQ(lookEditorItemText(), "Show Look Editor");
  ASSERT_EQ(xdotool({"key", "--window", windowId, "c"}), 0);
  ASSERT_TRUE(runUntil([&] { return panel.isVisible(); }));
  application->runPasses(2);
  EXPECT_TRUE(panel.isVisible()) << "one key press toggles once";
  EXPECT_EQ(lookEditorItemText(), "Hide Look Editor");
  for (int width : {0, 1500, 1350}) {
    if (width) window->resize(width, 800);
    SCOPED_TRACE(width);
    EXPECT_EQ(panel.getX(false), viewer.getX(false) + (viewer.getWidth() - LMR::LookPanel::kWidth) / 2);
    EXPECT_EQ(panel.getY(false), viewer.getY(false) + viewer.getHeight() - LMR::LookPanel::kHeight);
  }
  ASSERT_EQ(xdotool({"key", "--window", windowId, "c"}), 0);
  ASSERT_TRUE(runUntil([&] { return !panel.isVisible(); }));
  EXPECT_EQ(lookEditorItemText(), "Show Look Editor");
}

// A clip that forbids look edits still shows the panel, with its wheels
// off, and says why; hiding it says nothing.
TEST_F(MainWindowDesktopTest, ALockedClipShowsTheLookPanelWithEditingOff) {
  window->getClipDisplay()->applyClipLockState(false, false);
  window->getViewerMessages()->hide();
  window->toggleLookEditor();
  LMR::LookPanel& panel = *window->getLookPanel();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_FALSE(panel.getCdlTab().getSlopeUnit().getWheel().isEnabled());
  GuiComponents::InfoOverlay& a = *window->getViewerMessages()->getOverlayA();
  EXPECT_TRUE(a.isVisible());
  EXPECT_EQ(a.getText(), "Clip has burned in look. Look modifications are not allowed.");
  window->getViewerMessages()->hide();
  window->toggleLookEditor();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(a.isVisible());
}

// An object holding the keyboard that counts the presses it is given and
// handles them as any object does.
class KeyHolder : public Gui::Object {
 public:
  explicit KeyHolder(Gui::Object* parent) : Gui::Object(parent, 0) {}
  void keyPressEvent(Gui::KeyEvent& event) override {
    ++presses;
    Gui::Object::keyPressEvent(event);
  }
  int presses = 0;
};

// The lower-case 'a' switches the pixel picker between one pixel and 5 x 5
// and keeps the choice; the upper-case A and an 'a' meant for a dialog do
// not.
TEST_F(MainWindowDesktopTest, KeyACyclesThePixelPickerArea) {
  LMR::Viewer& viewer = *window->getViewer();
  const std::string start = application->getSettings()->getString("PixelPicker.Type", "1x1");
  const std::string other = start == "1x1" ? "5x5" : "1x1";
  struct Step {
    const char* key;
    std::string expected;
  } steps[] = {{"a", other}, {"shift+a", other}, {"a", start}};
  // The keys arrive in order: had the upper-case A switched, the last 'a'
  // would not bring the start area back.
  for (const Step& step : steps) {
    ASSERT_EQ(xdotool({"key", "--window", windowId, step.key}), 0);
    EXPECT_TRUE(runUntil([&] { return viewer.getPixelPickerType() == step.expected; })) << step.key;
    EXPECT_EQ(application->getSettings()->getString("PixelPicker.Type", ""), step.expected) << step.key;
  }
  // An 'a' typed while a dialog or field holds the keyboard is theirs: once
  // the holder has had it, the area is still the same.
  KeyHolder holder(window.get());
  window->pushGrab(&holder, Gui::kGrabKeyboard);
  ASSERT_EQ(xdotool({"key", "--window", windowId, "a"}), 0);
  ASSERT_TRUE(runUntil([&] { return holder.presses > 0; }));
  application->runPasses(2);
  EXPECT_EQ(viewer.getPixelPickerType(), start);
  window->removeGrab(&holder);
}

// The title carries the look file's name and the unsaved mark; the look
// information names the file without its folder.
TEST_F(MainWindowDesktopTest, LookTitleNamesTheFileInTheInformationDialog) {
  struct Row {
    const char* path;
    const char* shown;
  } rows[] = {{"/looks/day/warm.kvl", "warm.kvl"}, {"C:\\looks\\cold.kvl", "cold.kvl"}, {"plain.kvl", "plain.kvl"}};
  for (const Row& row : rows) {
    window->getMainMenu()->setLookFileName(row.path);
    application->processMessages();
    EXPECT_EQ(window->getTitle(), std::string("LumoraAppTest 1.0.0 - ") + row.path);
    EXPECT_EQ(window->getDialogs()->getLookInformationDialog()->getValueLabel(1)->getText(), row.shown) << row.path;
  }
  window->getLookModel()->setModified(true);
  application->processMessages();
  EXPECT_EQ(window->getTitle(), "LumoraAppTest 1.0.0 - plain.kvl*");
}

// Closing through the window manager with unsaved changes keeps the window
// open behind the discard question, drawn over the dimmed viewer.
TEST_F(MainWindowDesktopTest, ClosingWithChangesShowsTheDiscardDialog) {
  window->getLookModel()->setSlope({1.2, 1.0, 1.0});
  ASSERT_TRUE(window->getLookModel()->isModified());
  ASSERT_TRUE(AppTest::requestWindowClose(windowId));
  ASSERT_TRUE(runUntil([&] {
    return window->getLookCommands()->getDiscardDialog() && window->getLookCommands()->getDiscardDialog()->isVisible();
  }));
  application->runPasses(4);
  EXPECT_FALSE(application->isQuitRequested());
  LMR::DiscardChangesDialog& dialog = *window->getLookCommands()->getDiscardDialog();
  EXPECT_EQ(dialog.getMessage(),
            "The current look contains unsaved changes.\nDo you want to save the changed look parameters?");

  // The window as the X server shows it, 8-bit RGB.
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("discard-on-close.png");
  ASSERT_EQ(TestSupport::runProgram({"import", "-window", windowId, path}), 0);
  if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR"))
    TestSupport::runProgram({"cp", path, std::string(keep) + "/discard-on-close.png"});
  std::string size;
  std::string rgb;
  TestSupport::runProgram({"identify", "-format", "%w", path}, &size);
  TestSupport::runProgram({"convert", path, "-depth", "8", "rgb:-"}, &rgb);
  const int width = std::stoi(size);
  ASSERT_EQ(width, window->getClientWidth());
  auto pixel = [&](int x, int y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return std::array<int, 3>{static_cast<uint8_t>(rgb[at]), static_cast<uint8_t>(rgb[at + 1]),
                              static_cast<uint8_t>(rgb[at + 2])};
  };
  // Centred in the window, its dark grey body drawn where it stands.
  const int left = dialog.getX(true);
  const int top = dialog.getY(true);
  EXPECT_NEAR(left + dialog.getWidth() / 2, window->getClientWidth() / 2, 1);
  EXPECT_NEAR(top + dialog.getHeight() / 2, window->getClientHeight() / 2, 1);
  const std::array<int, 3> body = pixel(left + 20, top + dialog.getHeight() - 60);
  EXPECT_EQ(body[0], body[1]);
  EXPECT_EQ(body[1], body[2]);
  EXPECT_LT(body[0], 80);

  dialog.dontSave();
  EXPECT_TRUE(application->isQuitRequested());
}

// On a DPX still of unknown origin the close question keeps its question
// under the reminder, and the box is tall enough to show both above its
// buttons.
TEST_F(MainWindowDesktopTest, ClosingOnAnUnknownDpxStillStillAsksTheQuestion) {
  TestSupport::TemporaryFolder folder;
  const std::string still = folder.file("graded.dpx");
  AppTest::writeDpx(still, AppTest::DpxFixture{});
  window->openCommandLineFile({still});
  // The still's look comes first, a fresh look, and its frame replaces the
  // reference image.
  ASSERT_TRUE(runUntil([&] {
    return (window->getViewerMessages()->getOverlayA()->getText() == "This file does not contain a look." ||
            window->getViewerMessages()->getOverlayB()->getText() == "This file does not contain a look.") &&
           !window->getViewer()->isPictraShown();
  }));
  window->getLookModel()->setSlope({1.2, 1.0, 1.0});
  ASSERT_TRUE(AppTest::requestWindowClose(windowId));
  ASSERT_TRUE(runUntil([&] {
    return window->getLookCommands()->getDiscardDialog() && window->getLookCommands()->getDiscardDialog()->isVisible();
  }));
  const LMR::DiscardChangesDialog& dialog = *window->getLookCommands()->getDiscardDialog();
  EXPECT_EQ(dialog.getTitle(), "The look file changes have not been saved!");
  const std::string message = dialog.getMessage();
  EXPECT_EQ(message.rfind("DPX file from unknown source \n\nPlease note:", 0), 0u) << message;
  const std::string question =
      "\n\nThe current look contains unsaved changes.\nDo you want to save the changed look parameters?";
  ASSERT_GE(message.size(), question.size());
  EXPECT_EQ(message.substr(message.size() - question.size()), question) << message;
  int textBottom = 0;
  int buttonsTop = dialog.getHeight();
  for (const Gui::Object* child : dialog.getChildren()) {
    if (const auto* label = dynamic_cast<const Gui::Label*>(child); label && label->getText() == message) {
      textBottom = label->getY(false) + label->getHeight();
    } else if (dynamic_cast<const Gui::Button*>(child)) {
      buttonsTop = std::min(buttonsTop, child->getY(false));
    }
  }
  EXPECT_GT(textBottom, 64);
  EXPECT_LT(textBottom, buttonsTop);
  EXPECT_FALSE(application->isQuitRequested());
}

}  // namespace

}  // namespace MainWindowDesktopTests
