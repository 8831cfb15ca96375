#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "AppTestFiles.h"
#include "CommandsFixture.h"
#include "MainWindowFixture.h"
#include "app/browser/FileSystem.h"
#include "app/browser/LookFileSystem.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/look/LookModel.h"
#include "app/metadata/MetaDataPanel.h"
#include "app/panel/LookPanel.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowHeader.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/MenuBar.h"
#include "gui/MouseEvent.h"
#include "gui/Settings.h"
#include "gui/Splitter.h"
#include "guicomponents/InfoOverlay.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace MainWindowLayoutTests {

namespace {

class MainWindowLayoutTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (IsSkipped()) return;
    window->initGui();
  }

  void pressKey(std::uint8_t code, Gui::Modifiers modifiers) {
    Gui::KeyRecord key;
    key.code = code;
    key.special = 1;
    Gui::KeyEvent event(0, 0, key, modifiers);
    window->keyPressEvent(event);
  }

  LMR::Viewer& viewer() { return *window->getViewer(); }
  Gui::Object& viewerToolbar() { return *window->getViewerToolbar(); }
  Gui::Object& playerToolbar() { return *window->getPlayerToolbar(); }
  Gui::Object& header() { return *window->getWindowHeader(); }
  Gui::Object& clipBrowser() { return *window->getFileSystem(); }
};

// The look editor starts hidden; on the first start only, a message over
// the viewer says how to show it.
TEST_F(MainWindowLayoutTest, TheFirstStartSaysHowToShowTheLookEditor) {
  EXPECT_FALSE(window->getLookPanel()->isVisible());
  window->showLookEditorHintOnFirstStart();
  GuiComponents::InfoOverlay& message = *window->getViewerMessages()->getOverlayA();
  EXPECT_TRUE(message.isVisible());
  EXPECT_EQ(message.getText(), LMR::MainWindow::kLookEditorHint);
  EXPECT_FALSE(window->getLookPanel()->isVisible());

  window->getViewerMessages()->hide();
  ASSERT_FALSE(application->getSettings()->save().isError);
  window->showLookEditorHintOnFirstStart();
  EXPECT_FALSE(message.isVisible());
}

// Below the menu bar the header spans the window. Under it the left column
// is a fifth of the window but at least 520 pixels until the splitter is
// dragged; right of the splitter the viewer sits between its toolbars, and
// the frame information sits 20 pixels into it.
TEST_F(MainWindowLayoutTest, NormalLayoutColumnTable) {
  struct Row {
    int width;
    int column;
  };
  const int splitter = 2;
  for (const Row& row : {Row{1350, 520}, Row{2000, 520}, Row{2600, 520}, Row{3000, 600}}) {
    window->resize(row.width, 900);
    SCOPED_TRACE(row.width);
    EXPECT_EQ(header().getX(false), 0);
    EXPECT_EQ(header().getY(false), 20);
    EXPECT_EQ(header().getWidth(), row.width);
    const int top = 20 + header().getHeight();
    EXPECT_EQ(window->getSplitter()->getX(false), row.column + 2);
    EXPECT_EQ(window->getSplitter()->getWidth(), splitter);
    EXPECT_EQ(window->getSplitter()->getY(false), top);
    EXPECT_EQ(window->getSplitter()->getHeight(), 2 * ((900 - top - 2) / 2));
    EXPECT_EQ(clipBrowser().getX(false), 2);
    EXPECT_EQ(clipBrowser().getY(false), top);
    EXPECT_EQ(clipBrowser().getWidth(), row.column);
    EXPECT_EQ(clipBrowser().getHeight(), (900 - top - 2) / 2);
    EXPECT_TRUE(clipBrowser().isVisible());
    const int left = row.column + 2 + splitter;
    EXPECT_EQ(viewerToolbar().getX(false), left);
    EXPECT_EQ(viewerToolbar().getY(false), top);
    EXPECT_EQ(viewerToolbar().getWidth(), row.width - left);
    EXPECT_EQ(viewer().getX(false), left);
    EXPECT_EQ(viewer().getY(false), top + viewerToolbar().getHeight());
    EXPECT_EQ(viewer().getWidth(), row.width - left);
    EXPECT_EQ(viewer().getHeight(), 900 - playerToolbar().getHeight() - viewer().getY(false) - 2);
    EXPECT_EQ(playerToolbar().getX(false), left);
    EXPECT_EQ(playerToolbar().getY(false), 900 - playerToolbar().getHeight());
    EXPECT_EQ(playerToolbar().getWidth(), row.width - left);
    EXPECT_TRUE(header().isVisible());
    EXPECT_TRUE(viewerToolbar().isVisible());
    EXPECT_TRUE(playerToolbar().isVisible());
    EXPECT_EQ(window->getViewerInfoOverlay()->getX(false), viewer().getX(false) + 20);
    EXPECT_EQ(window->getViewerInfoOverlay()->getWidth(), viewer().getWidth() - 20);
  }
}

// A dragged splitter sets the column, held between 300 pixels and 850 pixels
// short of the window's right edge.
TEST_F(MainWindowLayoutTest, SplitterDragIsLimited) {
  window->resize(2000, 900);
  Gui::Splitter& splitter = *window->getSplitter();
  struct Row {
    int dragged;
    int placed;
  };
  for (const Row& row : {Row{100, 300}, Row{700, 700}, Row{1500, 1150}}) {
    SCOPED_TRACE(row.dragged);
    splitter.mDragged(splitter, row.dragged);
    EXPECT_EQ(splitter.getX(false), row.placed);
    EXPECT_EQ(viewer().getX(false), row.placed + splitter.getWidth());
    EXPECT_EQ(viewer().getWidth(), 2000 - row.placed - splitter.getWidth());
    EXPECT_EQ(clipBrowser().getWidth(), row.placed - 2);
  }
  // The dragged width survives a resize of the window.
  window->resize(2400, 1000);
  EXPECT_EQ(splitter.getX(false), 1150);
}

// Tab alone cycles normal, viewer with toolbars, viewer only and back; with a
// modifier held or while something holds an input grab it changes nothing.
TEST_F(MainWindowLayoutTest, TabCyclesFullScreenModes) {
  window->resize(2000, 1000);
  const int normalX = viewer().getX(false);
  for (int expected : {1, 2, 0}) {
    pressKey(Gui::Key::Tab, 0);
    EXPECT_EQ(window->getFullScreenMode(), expected);
    EXPECT_EQ(window->isFullScreen(), expected != 0);
    if (expected != 0) {
      EXPECT_EQ(viewer().getX(false), 0);
      EXPECT_EQ(viewer().getWidth(), 2000);
      EXPECT_FALSE(window->getSplitter()->isVisible());
      EXPECT_FALSE(clipBrowser().isVisible());
      EXPECT_FALSE(header().isVisible());
      EXPECT_EQ(viewerToolbar().isVisible(), expected == 1);
      EXPECT_EQ(playerToolbar().isVisible(), expected == 1);
    }
    if (expected == 1) {
      EXPECT_EQ(viewerToolbar().getY(false), 0);
      EXPECT_EQ(viewerToolbar().getWidth(), 2000);
      EXPECT_EQ(viewer().getY(false), viewerToolbar().getHeight());
      EXPECT_EQ(viewer().getHeight(), 1000 - viewerToolbar().getHeight() - playerToolbar().getHeight());
      EXPECT_EQ(playerToolbar().getY(false), 1000 - playerToolbar().getHeight());
      EXPECT_EQ(playerToolbar().getWidth(), 2000);
    } else if (expected == 2) {
      EXPECT_EQ(viewer().getY(false), 0);
      EXPECT_EQ(viewer().getHeight(), 1000);
    } else {
      EXPECT_EQ(viewer().getX(false), normalX);
      EXPECT_TRUE(window->getSplitter()->isVisible());
      EXPECT_TRUE(clipBrowser().isVisible());
    }
    EXPECT_EQ(window->getViewerInfoOverlay()->getX(false), viewer().getX(false) + 20);
  }
  for (Gui::Modifiers held : {Gui::kModifierCtrl, Gui::kModifierShift, Gui::kModifierAlt}) {
    pressKey(Gui::Key::Tab, held);
    EXPECT_EQ(window->getFullScreenMode(), 0) << int(held);
  }
  window->pushGrab(window->getSplitter(), Gui::kGrabKeyboard);
  pressKey(Gui::Key::Tab, 0);
  EXPECT_EQ(window->getFullScreenMode(), 0);
  window->removeGrab(window->getSplitter());
  pressKey('a', 0);
  EXPECT_EQ(window->getFullScreenMode(), 0);
}

TEST_F(MainWindowLayoutTest, FrameInformationAndNormalizationToggle) {
  EXPECT_TRUE(window->getViewerInfoOverlay()->isVisible());
  window->toggleFrameInformation();
  EXPECT_FALSE(window->getViewerInfoOverlay()->isVisible());
  window->toggleFrameInformation();
  EXPECT_TRUE(window->getViewerInfoOverlay()->isVisible());
  const bool before = viewer().getVideoNormalization();
  EXPECT_EQ(window->toggleVideoNormalization(), !before);
  EXPECT_EQ(viewer().getVideoNormalization(), !before);
  EXPECT_EQ(window->toggleVideoNormalization(), before);
}

// The title reaches the native window through the message loop.
TEST_F(MainWindowLayoutTest, TitleText) {
  struct Row {
    const char* look;
    bool modified;
    std::string title;
  };
  const std::string base = std::string("LumoraAppTest ") + LMR::MainWindow::kApplicationVersion;
  for (const Row& row : {Row{"", false, base}, Row{"", true, base + "*"},
                         Row{"Night.kvl", false, base + " - Night.kvl"}, Row{"Day.kvl", true, base + " - Day.kvl*"}}) {
    window->setTitleText(row.look, row.modified);
    application->processMessages();
    EXPECT_EQ(window->getTitle(), row.title);
  }
}

// Only the text after the last '.' counts, in any case; anything but a look
// or a clip is refused and leaves the current clip as it was.
TEST_F(MainWindowLayoutTest, CommandLineExtensions) {
  const std::string before = window->getClipState()->getCurrentClipPath();
  for (const char* path : {"clip.mp4", "look.kvl2", "no_extension", "folder.dpx/frame", "look.kvl.txt"}) {
    SCOPED_TRACE(path);
    try {
      window->openCommandLineFile({path});
      ADD_FAILURE() << "accepted";
    } catch (const ErrorValue& error) {
      EXPECT_EQ(error.message, "File is not readable!");
    }
    EXPECT_EQ(window->getClipState()->getCurrentClipPath(), before);
  }
  window->openCommandLineFile({});
  EXPECT_EQ(window->getClipState()->getCurrentClipPath(), before);

  TestSupport::TemporaryFolder folder;
  const std::string frame = folder.file("FRAME.DPX");
  AppTest::writeDpx(frame, AppTest::DpxFixture{});
  // A second argument is not looked at.
  window->openCommandLineFile({frame, "ignored.mp4"});
  EXPECT_EQ(window->getClipState()->getCurrentClipPath(), frame);
}

// A close without unsaved changes stores the window's place and size and
// writes the settings file, which an independent XML reader takes.
TEST_F(MainWindowLayoutTest, CloseKeepsTheGeometry) {
  window->setPosition(30, 40, true);
  window->resize(1500, 800);
  application->processMessages();
  ASSERT_TRUE(window->canClose());
  const std::string path = application->getSettings()->getFilePath();
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"width", "1500"}, {"height", "800"}, {"x", "30"}, {"y", "40"}}) {
    std::string output;
    EXPECT_EQ(TestSupport::runProgram({"xmllint", "--xpath", "string(//MainWindow/" + key + ")", path}, &output), 0);
    EXPECT_EQ(output, value + "\n") << key;
  }
}

}  // namespace

// Geometry of an earlier run comes back; a size below the minimum is raised.
TEST_F(MainWindowFixture, GeometryRestoredAndRaisedToTheMinimum) {
  Gui::Settings* settings = application->getSettings();
  settings->setInt("MainWindow.x", 10);
  settings->setInt("MainWindow.y", 20);
  settings->setInt("MainWindow.width", 900);
  settings->setInt("MainWindow.height", 1000);
  window->initGui();
  EXPECT_EQ(window->getWidth(), 1350);
  EXPECT_EQ(window->getHeight(), 1000);
  application->processMessages();
  EXPECT_EQ(window->getPosition().x, 10);
  EXPECT_EQ(window->getPosition().y, 20);
}

namespace {

using MainWindowCloseTest = MainWindowLayoutTest;

// Unsaved changes keep the window open behind the question; with the
// reference still shown it asks the plain question, with a DPX of unknown
// origin it adds the reminder. Cancel keeps the changes and asks again next
// time; Don't Save closes, and a later close does not ask.
TEST_F(MainWindowCloseTest, UnsavedChangesAskBeforeClosing) {
  LMR::LookModel& model = *window->getLookModel();
  model.setSlope({1.2, 1.0, 1.0});
  EXPECT_FALSE(window->canClose());
  ASSERT_NE(window->getLookCommands()->getDiscardDialog(), nullptr);
  EXPECT_EQ(window->getLookCommands()->getDiscardDialog()->getMessage(),
            "The current look contains unsaved changes.\nDo you want to save the changed look parameters?");
  window->getLookCommands()->getDiscardDialog()->reject();
  EXPECT_TRUE(model.isModified());

  TestSupport::TemporaryFolder folder;
  const std::string frame = folder.file("graded.DPX");
  AppTest::writeDpx(frame, AppTest::DpxFixture{});
  window->openCommandLineFile({frame});
  EXPECT_FALSE(window->canClose());
  const std::string message = window->getLookCommands()->getDiscardDialog()->getMessage();
  EXPECT_EQ(message.rfind("DPX file from unknown source \n\nPlease note:", 0), 0u) << message;
  EXPECT_FALSE(application->isQuitRequested());

  window->getLookCommands()->getDiscardDialog()->dontSave();
  EXPECT_TRUE(application->isQuitRequested());
  EXPECT_TRUE(window->canClose());
  std::string width;
  TestSupport::runProgram(
      {"xmllint", "--xpath", "string(//MainWindow/width)", application->getSettings()->getFilePath()}, &width);
  EXPECT_EQ(width, std::to_string(window->getClientWidth()) + "\n");
}

}  // namespace

namespace {

// A rectangle in window coordinates.
struct Box {
  int x, y, width, height;
};

Box boxOf(const Gui::Object& object) {
  return {object.getX(true), object.getY(true), object.getWidth(), object.getHeight()};
}

bool overlap(const Box& a, const Box& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool across(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.x + inner.width <= outer.x + outer.width;
}

bool inside(const Box& inner, const Box& outer) {
  return across(inner, outer) && inner.y >= outer.y && inner.y + inner.height <= outer.y + outer.height;
}

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
}

// The shown window resized through the X server, as a window manager or the
// user's drag would: at the smallest size the window asks for, at 1,200
// pixels (window managers that tile ignore the minimum) and at 1,920.
class MainWindowFitTest : public CommandsFixture {
 protected:
  // The window holds the keyboard focus (the keys go to it), so the X
  // server names it.
  void resizeTo(int width, int height) {
    ASSERT_EQ(TestSupport::runProgram(
                  {"xdotool", "getwindowfocus", "windowsize", std::to_string(width), std::to_string(height)}),
              0);
    const Gui::Object& bar = *window->getPlayerToolbar();
    ASSERT_TRUE(pumpUntil([&] { return bar.getX(true) + bar.getWidth() == width; }));
    shown = {0, 0, width, height};
    // What the window takes as its size is what it shows.
    EXPECT_EQ(window->getWidth(), width);
    EXPECT_EQ(window->getHeight(), height);
  }

  // Every visible control of the bar lies across the bar's width inside it,
  // and clear of its neighbours, so each can be seen and clicked. (Where the
  // rows sit in height does not change with the width.)
  void expectControlsFit(const Gui::Object& bar) {
    const Box barBox = boxOf(bar);
    EXPECT_TRUE(inside(barBox, shown)) << bar.getName() << " " << barBox;
    std::vector<const Gui::Object*> controls;
    for (const Gui::Object* child : bar.getChildren()) {
      if (child->isVisible()) controls.push_back(child);
    }
    for (size_t i = 0; i < controls.size(); ++i) {
      const Box box = boxOf(*controls[i]);
      EXPECT_TRUE(across(box, barBox)) << controls[i]->getName() << " " << box << " in " << barBox;
      for (size_t j = i + 1; j < controls.size(); ++j) {
        EXPECT_FALSE(overlap(box, boxOf(*controls[j])))
            << controls[i]->getName() << " " << box << " and " << controls[j]->getName() << " "
            << boxOf(*controls[j]);
      }
    }
  }

  // A panel over the viewer stays inside the viewer and covers none of the
  // window's other parts.
  void expectPanelClear(const Gui::Object& panel) {
    const Box box = boxOf(panel);
    EXPECT_TRUE(inside(box, boxOf(*window->getViewer()))) << panel.getName() << " " << box;
    const Gui::Object* others[] = {window->getMainMenu()->getMenuBar(), window->getWindowHeader(),
                                   window->getFileSystem(),             window->getLookFileSystem(),
                                   window->getSplitter(),               window->getViewerToolbar(),
                                   window->getPlayerToolbar()};
    for (const Gui::Object* other : others) {
      EXPECT_FALSE(overlap(box, boxOf(*other))) << panel.getName() << " " << box << " covers " << other->getName()
                                                 << " " << boxOf(*other);
    }
  }

  // The client area the X server shows.
  Box shown{};
};

TEST_F(MainWindowFitTest, EveryControlFitsAtEachWidth) {
  // The transport controls, as a clip shows them.
  window->getPlayerToolbar()->setControlsVisible(true);
  for (const int width : {LMR::MainWindow::kMinimumWidth, 1200, 1920}) {
    SCOPED_TRACE(width);
    ASSERT_NO_FATAL_FAILURE(resizeTo(width, LMR::MainWindow::kMinimumHeight));
    expectControlsFit(*window->getViewerToolbar());
    expectControlsFit(*window->getPlayerToolbar());

    pressKeys("c");
    ASSERT_TRUE(pumpUntil([&] { return window->getLookPanel()->isVisible(); }));
    expectPanelClear(*window->getLookPanel());
    expectControlsFit(*window->getViewerToolbar());
    pressKeys("c");
    ASSERT_TRUE(pumpUntil([&] { return !window->getLookPanel()->isVisible(); }));

    // The metadata panel goes where the look panel goes; a clip with
    // metadata is not needed for where it is put.
    LMR::MetaDataPanel& metaData = *window->getMetaDataPanel();
    metaData.setVisible(true);
    window->setSize(shown.width, shown.height);
    expectPanelClear(metaData);
    metaData.setVisible(false);
    window->setSize(shown.width, shown.height);
  }

  // A column dragged as wide as the splitter goes gives way to the look
  // editor too, and gets its width back when the editor hides.
  Gui::Splitter& splitter = *window->getSplitter();
  splitter.mDragged(splitter, 1920);
  const int dragged = splitter.getX(false);
  pressKeys("c");
  ASSERT_TRUE(pumpUntil([&] { return window->getLookPanel()->isVisible(); }));
  expectPanelClear(*window->getLookPanel());
  pressKeys("c");
  ASSERT_TRUE(pumpUntil([&] { return !window->getLookPanel()->isVisible(); }));
  EXPECT_EQ(splitter.getX(false), dragged);
}

// Zoom to fit is a mode: a window shrunk below the smallest zoom and grown
// again fits the picture anew, the fit button lit.
TEST_F(MainWindowFitTest, TheFitSurvivesAWindowTooSmallForIt) {
  LMR::Viewer& viewer = *window->getViewer();
  const std::string frame = home->file("fit.dpx");
  AppTest::DpxFixture picture;
  picture.width = 1920;
  picture.height = 1080;
  AppTest::writeDpx(frame, picture);
  window->openCommandLineFile({frame});
  ASSERT_TRUE(pumpUntil([&] { return viewer.hasTexture(); }));
  LMR::ViewerToolbar& toolbar = *window->getViewerToolbar();
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{500, 300}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(width);
    ASSERT_EQ(TestSupport::runProgram(
                  {"xdotool", "getwindowfocus", "windowsize", std::to_string(width), std::to_string(height)}),
              0);
    ASSERT_TRUE(pumpUntil([&] { return window->getWidth() == width && window->getHeight() == height; }));
    application->runPasses(3);
    // Below the smallest zoom the picture shows at that zoom.
    EXPECT_NEAR(viewer.getZoom().x, std::max(viewer.getFitZoom(), 0.1), 1e-6) << toolbar.getZoomLabel()->getText();
  }
  EXPECT_NEAR(viewer.getZoom().x, viewer.getFitZoom(), 1e-6);
  EXPECT_GT(viewer.getFitZoom(), 0.1);
  EXPECT_TRUE(toolbar.getZoomToFitButton()->isChecked());
}

}  // namespace

namespace {

// A control whose key handling fails, as a look edit that the core refuses.
class FailingControl : public Gui::Object {
 public:
  using Gui::Object::Object;
  void keyPressEvent(Gui::KeyEvent&) override { throw ErrorValue("Edit %d failed", ++raised); }
  int raised = 0;
};

// An error raised by what an input event sets off is shown in the window's
// message box instead of ending the program; a later one replaces the box.
TEST_F(MainWindowLayoutTest, ErrorsOfInputEventsAreShown) {
  FailingControl control(window.get(), 0);
  window->pushGrab(&control, Gui::kGrabKeyboard);
  for (int step = 1; step <= 2; ++step) {
    EXPECT_NO_THROW(pressKey('x', 0));
    ASSERT_NE(window->getMessageBox(), nullptr);
    EXPECT_EQ(window->getMessageBox()->getTextLabel()->getText(), "Edit " + std::to_string(step) + " failed");
    // The box holds the keyboard until it is answered.
    window->getMessageBox()->accept();
  }
  window->removeGrab(&control);
}

}  // namespace

}  // namespace MainWindowLayoutTests
