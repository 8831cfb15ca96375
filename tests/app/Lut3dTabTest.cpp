/*
 * Checks the 3D LUT page of the look panel: which of its two pages shows, how its two buttons
 * stand, and what loading, removing, resetting and locking do to them. The fixture joins a
 * LookModel and a LookPanel in the test window; the tests raise the widgets' signals themselves or
 * change the model, then compare the whole button state in one go. Texts from editFinished gather
 * in a list that shows which actions count as edits, and message box requests go to the window,
 * where the tests read them. The last tests look at screenshots.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "app/dialogs/ColorSpaceTab.h"
#include "app/dialogs/FileAndLookBrowserTab.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/look/LookModel.h"
#include "app/panel/Custom3dLutTab.h"
#include "app/panel/LookPanel.h"
#include "app/panel/Lut3dTab.h"
#include "app/panel/SaturationByHueGroup.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/panel/TonemappingGroup.h"
#include "app/panel/VideoParameterTab.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/FileLocator.h"
#include "gui/Group.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/Tab.h"
#include "gui/TextField.h"
#include "gui/Tooltip.h"
#include "guicomponents/ColorWheelUnit.h"
#include "support/FileContents.h"

namespace Lut3dTabTests {

namespace {

// Writes a 33-point cube with red running fastest, 33 * 33 * 33 = 35937 value lines. Only red is
// scaled: 1.0 gives the identity, while 1.5 takes red up to 1.5 at r = 32 and so out of the 0 to 1
// range.
std::string cube(double scale) {
  std::ostringstream out;
  out << "LUT_3D_SIZE 33\n";
  for (int b = 0; b < 33; ++b)
    for (int g = 0; g < 33; ++g)
      for (int r = 0; r < 33; ++r) out << scale * r / 32 << ' ' << g / 32.0 << ' ' << b / 32.0 << '\n';
  return out.str();
}

// The look panel of a fresh look with its second page current.
class Lut3dTabTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here before the window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    model = std::make_unique<LMR::LookModel>();
    // The panel is given the model by reference, so the model is made first and must outlive it.
    panel = std::make_unique<LMR::LookPanel>(window.get(), *model);
    panel->setPosition(0, 470, false);
    panel->getTabBar().setCurrentPage(&panel->getLut3dTab());
    panel->editFinished.connect([this](const std::string& text) { finished.push_back(text); });
    panel->messageBoxRequested.connect([this](const std::string& text) { window->showErrorMessage(text); });
  }
  void TearDown() override {
    // Reverse order of SetUp: the panel goes before the model it was built on, and both before the
    // base fixture takes down its part. After a skipped SetUp both pointers are null and the
    // resets do nothing.
    panel.reset();
    model.reset();
    ViewerFixture::TearDown();
  }

  LMR::Lut3dTab& tab() { return panel->getLut3dTab(); }
  LMR::Custom3dLutTab& custom() { return tab().getCustom3dLutTab(); }
  Gui::Button& userLut() { return tab().getUserLutButton(); }
  Gui::Button& videoLook() { return tab().getVideoLookButton(); }
  std::string fieldText() { return custom().getFileField().getTextField()->getText(); }
  // Raises the field's own signal with the path, as if a file had been picked, so no file dialog
  // is involved.
  void choose(const std::string& path) { custom().getFileField().mPathChanged(custom().getFileField(), path); }
  std::string write(const std::string& name, const std::string& text) {
    TestSupport::writeFile(home->file(name), text);
    return home->file(name);
  }
  // Which page shows and how the two buttons stand.
  struct State {
    bool customPage;
    bool userLutChecked;
    bool userLutEnabled;
    bool videoLookChecked;
    bool videoLookEnabled;
    // Lets EXPECT_EQ compare all five flags at once, so a test also notices a button that changed
    // when it should not have.
    bool operator==(const State&) const = default;
  };
  State state() {
    // Exactly one of the two pages may show; that is why customPage alone is enough to name the
    // current one.
    EXPECT_NE(custom().isVisible(), tab().getVideoParameterTab().isVisible());
    return {custom().isVisible(), userLut().isChecked(), userLut().isEnabled(), videoLook().isChecked(),
            videoLook().isEnabled()};
  }

  std::unique_ptr<LMR::LookModel> model;
  std::unique_ptr<LMR::LookPanel> panel;
  std::vector<std::string> finished;
};

// Short names for the State literals, read in field order: custom page, user LUT checked and
// enabled, video look checked and enabled.
constexpr bool kOn = true;
constexpr bool kOff = false;

TEST_F(Lut3dTabTest, ANewTabShowsTheVideoLookWithItsButtonChecked) {
  EXPECT_EQ(tab().getName(), "LMR 3d LUT Tab");
  EXPECT_EQ(state(), (State{kOff, kOff, kOn, kOn, kOn}));
  EXPECT_EQ(userLut().getToolTip()->getText(), "Enable user 3d LUT");
  EXPECT_EQ(videoLook().getToolTip()->getText(), "Enable Video Look");
  EXPECT_EQ(custom().getFrame().getTitle(), "Custom 3D LUT");
  EXPECT_EQ(custom().getPrompt().getText(), "Load 3D LUT for correct Target Color Space Rec. 709");
  EXPECT_EQ(custom().getWarning().getText(), "Bad Lut Warning.");
}

TEST_F(Lut3dTabTest, PagesTakeSixSeventhsBesideTheButtons) {
  // Both values round down. At 700 the buttons take 700 / 7 = 100 and the page 600; at 706 the
  // seventh is still 100 and six sevenths are 605, which leaves one pixel over.
  for (auto [width, left, pageWidth] : {std::tuple{700, 100, 600}, std::tuple{706, 100, 605}}) {
    tab().resize(width, 175);
    for (Gui::Object* page :
         {static_cast<Gui::Object*>(&custom()), static_cast<Gui::Object*>(&tab().getVideoParameterTab())}) {
      EXPECT_EQ(page->getX(false), left) << width;
      EXPECT_EQ(page->getWidth(), pageWidth) << width;
      EXPECT_EQ(page->getHeight(), 175) << width;
    }
  }
  EXPECT_EQ(userLut().getX(false), 5);
  EXPECT_EQ(userLut().getY(false), 8);
  EXPECT_EQ(videoLook().getY(false), userLut().getHeight() + 10);
  EXPECT_EQ(custom().getFileField().getWidth(), 360);
  EXPECT_EQ(custom().getTrashCan().getX(false), 410);
}

// The user-LUT button without a LUT opens the empty loader; only ".lut" and
// ".cube" as written load, other files are refused with a message; a load
// shows the name and locks the video look.
TEST_F(Lut3dTabTest, LoadingAUserLutSwitchesToTheLoaderAndLocksTheVideoLook) {
  userLut().clicked(userLut());
  // Without a LUT the video look button is unchecked but still enabled, so the user can go back.
  // It is disabled only once a LUT is loaded, as the last state of this test shows.
  EXPECT_EQ(state(), (State{kOn, kOn, kOn, kOff, kOn}));
  EXPECT_EQ(fieldText(), "");

  const std::string upperCase = write("look.CUBE", cube(1.0));
  choose(upperCase);
  ASSERT_NE(window->getMessageBox(), nullptr);
  EXPECT_EQ(window->getMessageBox()->getTextLabel()->getText(),
            "Only .lut and .cube files can be loaded as a 3D LUT: " + upperCase);
  window->getMessageBox()->closeSilently();
  EXPECT_FALSE(model->isUserLutLoaded());
  EXPECT_EQ(fieldText(), "");
  // A single space stands for no warning; the placeholder text of a new tab is gone by now.
  EXPECT_EQ(custom().getWarning().getText(), " ");

  // Set before the load so that the prompt checked below has to name the new target instead of the
  // default Rec. 709.
  model->setTargetColorSpace("Rec. 2020");
  choose(write("look.cube", cube(1.0)));
  EXPECT_TRUE(model->isUserLutLoaded());
  EXPECT_EQ(fieldText(), "look.cube");
  // The field shows the bare file name as text while its path stays empty, so the path cannot be
  // read back from it.
  EXPECT_EQ(custom().getFileField().getPath(), "");
  EXPECT_EQ(custom().getPrompt().getText(), "Load 3D LUT for correct Target Color Space Rec. 2020");
  EXPECT_EQ(state(), (State{kOn, kOn, kOn, kOff, kOff}));
  // The load is a step of the look history; the file that loaded nothing is not.
  EXPECT_EQ(finished, std::vector<std::string>{""});
  shoot("custom-3d-lut");
}

TEST_F(Lut3dTabTest, ReadProblemsShowInTheWarningOrAMessageBox) {
  // Out-of-range values are clipped and reported, but the LUT still loads.
  choose(write("hot.cube", cube(1.5)));
  EXPECT_EQ(custom().getWarning().getText(),
            "The cube luts have to be on a scale from 0 to 1 and have been clipped to valid range!");
  EXPECT_TRUE(model->isUserLutLoaded());

  // The header promises 33 points per axis but one value line follows. This is an error, not a
  // warning: it goes to the message box and the file is not loaded.
  const std::string shortCube = write("short.cube", "LUT_3D_SIZE 33\n0 0 0\n");
  choose(shortCube);
  ASSERT_NE(window->getMessageBox(), nullptr);
  EXPECT_EQ(window->getMessageBox()->getTextLabel()->getText(),
            "An error occured while reading the cube lut!\n  - Could not read \"" + shortCube +
                "\".\n  - value lines: 1, where a 3D LUT of 33 points per axis has 35937");
  EXPECT_EQ(fieldText(), "hot.cube") << "the loaded LUT stays";
  // The clipping warning of hot.cube is cleared by the failed read, although hot.cube is still the
  // loaded LUT.
  EXPECT_EQ(custom().getWarning().getText(), " ");
}

// The trash can removes the LUT but keeps the loader; the video look button
// is free again and brings back the sliders.
TEST_F(Lut3dTabTest, TheTrashCanRemovesTheLutAndFreesTheVideoLook) {
  choose(write("look.cube", cube(1.0)));
  custom().getTrashCan().clicked(custom().getTrashCan());
  EXPECT_FALSE(model->isUserLutLoaded());
  EXPECT_EQ(fieldText(), "");
  // Compared with the state after a load, only the last flag differs: the video look button is
  // enabled again.
  EXPECT_EQ(state(), (State{kOn, kOn, kOn, kOff, kOn}));
  videoLook().clicked(videoLook());
  EXPECT_EQ(state(), (State{kOff, kOff, kOn, kOn, kOn}));
  EXPECT_FALSE(model->isUserLutEnabled());
  // Load and removal are steps of the look history; the video look after
  // the removal changes nothing more.
  EXPECT_EQ(finished, (std::vector<std::string>{"", ""}));
}

TEST_F(Lut3dTabTest, AResetOfTheLookRemovesTheUserLut) {
  choose(write("look.cube", cube(1.0)));
  model->setBadLut(true);
  model->resetVideoLook(false);
  EXPECT_FALSE(model->isUserLutLoaded());
  EXPECT_EQ(fieldText(), "");
  // The bad-LUT warning outlasts the reset, which removes the LUT itself. Unlike the trash can,
  // the reset also brings the video look page back.
  EXPECT_EQ(custom().getWarning().getText(),
            "The LUT you have loaded is using non-standard properties, which may lead to unexpected results.");
  EXPECT_EQ(state(), (State{kOff, kOff, kOn, kOn, kOn}));
}

TEST_F(Lut3dTabTest, LockingFollowsThePanelAndLaterAnnouncementsFreeOnlyTheButtons) {
  panel->setEditingEnabled(false);
  EXPECT_EQ(state(), (State{kOff, kOff, kOff, kOn, kOff}));
  EXPECT_FALSE(custom().getFrame().isEnabled());
  EXPECT_FALSE(tab().getVideoParameterTab().getTonemappingGroup().getFrame().isEnabled());
  // Raised by hand while the panel is locked. Both buttons come back, but the groups and the CDL
  // wheel must stay disabled, as the next checks show.
  model->userLutModeChanged(false);
  EXPECT_EQ(state(), (State{kOff, kOff, kOn, kOn, kOn}));
  EXPECT_FALSE(tab().getVideoParameterTab().getSaturationByHueGroup().getFrame().isEnabled());
  EXPECT_FALSE(panel->getCdlTab().getSlopeUnit().getWheel().isEnabled());

  panel->lockVideoLookButton(false);
  EXPECT_EQ(state(), (State{kOff, kOff, kOn, kOn, kOn}));
  // Locks the video look button alone; the user LUT button keeps its state.
  panel->lockVideoLookButton(true);
  EXPECT_EQ(state(), (State{kOff, kOff, kOn, kOn, kOff}));

  // Unlocked with a LUT loaded: the loader, the video look out of reach.
  choose(write("look.cube", cube(1.0)));
  // The video look button stays disabled after unlocking because a LUT is loaded, not because of
  // the lock; the other controls come back.
  panel->setEditingEnabled(false);
  panel->setEditingEnabled(true);
  EXPECT_EQ(state(), (State{kOn, kOn, kOn, kOff, kOff}));
  EXPECT_TRUE(custom().getFrame().isEnabled());
  EXPECT_TRUE(panel->getCdlTab().getSlopeUnit().getWheel().isEnabled());
}

// The pixels of a browse button that show its folder: warm yellow, unlike
// the grey frame around it.
int folderPixels(const Screenshot& shot, const Gui::Button& button) {
  // Counts bright pixels whose red is well above their blue: red 200 with blue 120 differs by 80
  // and counts, while a grey of 200 and 200 differs by 0 and does not.
  int count = 0;
  for (int y = button.getY(true); y < button.getY(true) + button.getHeight(); ++y) {
    for (int x = button.getX(true); x < button.getX(true) + button.getWidth(); ++x) {
      const int r = shot.at(x, y, 0);
      const int b = shot.at(x, y, 2);
      if (r > 150 && r - b > 60) ++count;
    }
  }
  return count;
}

// Every browse button, beside the preferences' paths and on the 3D LUT
// page, shows a folder.
TEST_F(Lut3dTabTest, BrowseButtonsShowAFolder) {
  // Brings up the loader page, since a new tab shows the video look and the browse button would
  // not be in the picture.
  userLut().clicked(userLut());
  ASSERT_TRUE(custom().isVisible());
  const Screenshot lutPage = shoot("lut-page-browse");
  // An empty screenshot ends the test here, before pixels are read from it.
  ASSERT_GT(lutPage.width, 0);
  EXPECT_GE(folderPixels(lutPage, *custom().getFileField().getButton()), 60);

  panel->setVisible(false);
  // A local object, so the dialog is destroyed when the test body ends, before TearDown runs.
  LMR::PreferencesDialog dialog(window.get());
  dialog.setPosition(120, 30, false);
  dialog.setVisible(true);
  const Screenshot browsers = shoot("preferences-browse");
  EXPECT_GE(folderPixels(browsers, *dialog.getBrowserTab()->getHomeLocator()->getButton()), 60);
  EXPECT_GE(folderPixels(browsers, *dialog.getBrowserTab()->getLookLocator()->getButton()), 60);
  // The profile's browse button sits on another page, which must be current to be drawn; hence a
  // second screenshot of the dialog.
  dialog.getTabBar()->setCurrentPage(dialog.getColorSpaceTab());
  const Screenshot colours = shoot("preferences-profile-browse");
  EXPECT_GE(folderPixels(colours, *dialog.getColorSpaceTab()->getProfileLocator()->getButton()), 60);
}

TEST_F(Lut3dTabTest, TheVideoLookPageInThePanel) {
  model->setParameter(5061, 1.3, "Red");
  const Screenshot shot = shoot("video-look-page");
  // The panel was placed at y 470, so the picture must be taller than 673 rows to reach past the
  // page.
  EXPECT_GT(shot.height, 470 + 203);
}

}  // namespace

}  // namespace Lut3dTabTests
