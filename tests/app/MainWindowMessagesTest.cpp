#include <gtest/gtest.h>

#include <string>

#include "MainWindowFixture.h"
#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "guicomponents/InfoOverlay.h"

namespace MainWindowMessagesTests {

namespace {

class MainWindowMessagesTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (IsSkipped()) return;
    window->initGui();
    window->show();
    application->runPasses(1);
  }

  // Centre of an object in window coordinates.
  static int centreX(Gui::Object& object) { return object.getX(true) + object.getWidth() / 2; }
  static int centreY(Gui::Object& object) { return object.getY(true) + object.getHeight() / 2; }

  // "A:text" / "B:text" for each visible overlay, A first.
  std::string shown() {
    std::string text;
    GuiComponents::InfoOverlay* overlays[] = {window->getViewerMessages()->getOverlayA(),
                                              window->getViewerMessages()->getOverlayB()};
    const char* names[] = {"A:", "B:"};
    for (int i = 0; i < 2; ++i) {
      if (!overlays[i]->isVisible()) continue;
      if (!text.empty()) text += " ";
      text += names[i] + overlays[i]->getText();
    }
    return text;
  }
};

// The two overlays take turns: a text on show is not repeated, a new one
// while A shows goes to B; once A has faded, the next new text takes A.
TEST_F(MainWindowMessagesTest, TwoOverlaysTakeTurns) {
  LMR::Viewer* viewer = window->getViewer();
  EXPECT_EQ(shown(), "");
  struct Step {
    const char* text;
    bool fadeA;
    const char* expected;
  } steps[] = {
      {"first", false, "A:first"},
      {"first", false, "A:first"},
      {"second", false, "A:first B:second"},
      {"second", true, "B:second"},
      {"third", false, "A:third B:second"},
  };
  for (const Step& step : steps) {
    if (step.fadeA) window->getViewerMessages()->getOverlayA()->setVisible(false);
    window->getViewerMessages()->show(viewer, step.text, 5.0);
    EXPECT_EQ(shown(), step.expected) << step.text;
  }
  window->getViewerMessages()->hide();
  EXPECT_EQ(shown(), "");
  window->getViewerMessages()->show(viewer, "third", 3.0);
  EXPECT_EQ(shown(), "A:third");
}

// A is centred over the viewer, B 50 pixels lower; each fits its text.
TEST_F(MainWindowMessagesTest, OverlayBSitsFiftyPixelsBelowTheCentre) {
  LMR::Viewer& viewer = *window->getViewer();
  GuiComponents::InfoOverlay& a = *window->getViewerMessages()->getOverlayA();
  GuiComponents::InfoOverlay& b = *window->getViewerMessages()->getOverlayB();
  window->getViewerMessages()->show(&viewer, "Short", 5.0);
  window->getViewerMessages()->show(&viewer, "A rather longer second message", 5.0);
  EXPECT_NEAR(centreX(a), centreX(viewer), 1);
  EXPECT_NEAR(centreY(a), centreY(viewer), 1);
  EXPECT_NEAR(centreX(b), centreX(viewer), 1);
  EXPECT_NEAR(centreY(b), centreY(viewer) + 50, 1);
  EXPECT_GT(b.getWidth(), a.getWidth());
  EXPECT_EQ(a.getWidth(), a.getLabel().getWidth() + 40);
  EXPECT_EQ(a.getHeight(), a.getLabel().getHeight() + 20);
}

// The look model's warnings go to the overlay, its messages to the
// window's message box.
TEST_F(MainWindowMessagesTest, LookModelMessagesReachOverlayAndMessageBox) {
  LMR::LookModel& model = *window->getLookModel();
  model.overlayMessageRequested("HDR color space loaded. Display is not HDR compatible.");
  EXPECT_EQ(shown(), "A:HDR color space loaded. Display is not HDR compatible.");
  EXPECT_EQ(window->getMessageBox(), nullptr);
  model.messageBoxRequested("Could not open the file x.kvl");
  ASSERT_NE(window->getMessageBox(), nullptr);
  EXPECT_EQ(window->getMessageBox()->getTextLabel()->getText(), "Could not open the file x.kvl");
}

}  // namespace

}  // namespace MainWindowMessagesTests
