/*
 * Drives the warning dialogs on a main window and checks their layout, message fitting and
 * answers. The tests read a dialog from outside, through its child buttons and labels, and answer
 * it with a key given to the window, a button's signal or a real mouse click. Signals are
 * collected in the fixture's log, so their order is checked along with their arrival. The last
 * test uses the viewer fixture instead, because it needs a screenshot and an X window to click in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "ViewerFixture.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/InvalidPathDialog.h"
#include "app/window/MainWindow.h"
#include "gui/Button.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/Resource.h"
#include "support/ExternalProgram.h"

namespace WarningDialogTests {

namespace {

// Looks at direct children only and compares the whole text, so "Save" does not match "Don't
// Save". Gives null when no button has the text.
Gui::Button* findButton(Gui::Object& dialog, const std::string& text) {
  for (Gui::Object* child : dialog.getChildren())
    if (auto* button = dynamic_cast<Gui::Button*>(child); button && button->getText() == text) return button;
  return nullptr;
}

// Keeps the order of the children, which the tests rely on: index 0 is the icon and index 1 the
// message.
std::vector<Gui::Label*> labels(Gui::Object& dialog) {
  std::vector<Gui::Label*> found;
  for (Gui::Object* child : dialog.getChildren())
    if (auto* label = dynamic_cast<Gui::Label*>(child)) found.push_back(label);
  return found;
}

// The key goes to the window, not to the dialog, so an answer by key also shows that the window
// passes keys on to the open box.
void pressKey(Gui::Window& window, std::uint8_t code) {
  Gui::KeyRecord key;
  key.code = code;
  key.special = 1;
  Gui::KeyEvent event(0, 0, key, 0);
  window.keyPressEvent(event);
}

constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kEscape = 27;

// The shortening step, one application at a time.
TEST(WarningDialogLines, ShorteningStepsKeepTheQuestionMarkAndWholeCharacters) {
  // One line with its expected text after one and after two calls of the shortening step.
  struct Case {
    std::string line;
    std::string once;
    std::string twice;
  };
  // A first step swaps the last two characters for dots: "Save the look now" loses "ow". A line
  // already ending in dots loses one character more, as "Done..." becomes "Don...". A final
  // question mark stays behind the dots. "Fine", "Why?" and "a..." are too short to change.
  const std::vector<Case> cases = {
      {
          "Save the look now",
          "Save the look n...",
          "Save the look ...",
      },
      {"Save the look?", "Save the lo...?", "Save the l...?"},
      {"Done...", "Don...", "Do..."},
      {"Fine", "Fine", "Fine"},
      {"Why?", "Why?", "Why?"},
      {"ab...?", "a...?", "...?"},
      {"a...", "a...", "a..."},
      // Multi-byte characters go whole: never half a character before "...".
      {"Grün für ä", "Grün für...", "Grün fü..."},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    LMR::WarningDialog::shortenLine(line);
    EXPECT_EQ(line, c.once) << c.line;
    // The second call works on the first one's result, so it also shows that the dots are not
    // added twice.
    LMR::WarningDialog::shortenLine(line);
    EXPECT_EQ(line, c.twice) << c.line;
  }
}

class WarningDialogTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A skip in the base set-up only returns from that function, so it has to be checked again
    // here before the window is used.
    if (IsSkipped()) return;
    window->resize(1400, 800);
    window->getResource()->load(window.get());
  }

  // The order in which the signals of a box arrive.
  std::vector<std::string> log;
};

// Nothing calls a show method: the constructor alone must make the box visible and take the
// window's grab.
TEST_F(WarningDialogTest, BuildsItsLayoutAndShowsAtOnce) {
  LMR::DiscardChangesDialog discard(window.get());
  EXPECT_EQ(discard.getName(), "LumoraAppTest Discard Changes Dialog");
  EXPECT_TRUE(discard.isVisible());
  EXPECT_TRUE(window->hasGrab());
  EXPECT_EQ(discard.getWidth(), 500);
  EXPECT_EQ(discard.getHeight(), 250);
  const std::vector<Gui::Label*> discardLabels = labels(discard);
  ASSERT_EQ(discardLabels.size(), 2u);
  Gui::Label& icon = *discardLabels[0];
  EXPECT_EQ(icon.getWidth(), 55);
  // The icon is centred on x = 80: 55 / 2 is 27 in whole numbers, so its left edge is at 53.
  EXPECT_EQ(icon.getX(false), 80 - 55 / 2);
  EXPECT_EQ(icon.getY(false), 34 + 32);
  EXPECT_EQ(discardLabels[1]->getX(false), 160);
  EXPECT_EQ(discardLabels[1]->getY(false), 64);
  EXPECT_EQ(discardLabels[1]->getWidth(), 320);
  Gui::Button* save = findButton(discard, "Save");
  Gui::Button* cancel = findButton(discard, "Cancel");
  Gui::Button* dontSave = findButton(discard, "Don't Save");
  ASSERT_TRUE(save && cancel && dontSave);
  EXPECT_TRUE(save->isActive());
  EXPECT_EQ(cancel->getWidth(), 100);
  // The right margin is 16, which puts Cancel at 384; Save starts at 279, 105 pixels further left.
  EXPECT_EQ(cancel->getX(false), 500 - 100 - 16);
  EXPECT_EQ(cancel->getY(false), 250 - cancel->getHeight() - 22);
  EXPECT_EQ(save->getX(false), 500 - 200 - 21);
  EXPECT_EQ(save->getY(false), cancel->getY(false));
  EXPECT_EQ(dontSave->getX(false), 160);
  EXPECT_EQ(dontSave->getY(false), cancel->getY(false));

  LMR::InvalidPathDialog invalid(window.get());
  EXPECT_EQ(invalid.getName(), "LumoraAppTestInvalid Path Dialog");
  Gui::Button* correct = findButton(invalid, "Correct");
  Gui::Button* ignore = findButton(invalid, "Ignore");
  ASSERT_TRUE(correct && ignore);
  EXPECT_TRUE(correct->isActive());
  EXPECT_EQ(ignore->getX(false), 384);
  EXPECT_EQ(correct->getX(false), 279);
}

TEST_F(WarningDialogTest, MessagesFitTheLabelLineByLine) {
  LMR::DiscardChangesDialog dialog(window.get());
  const std::string fitting = "The current look contains unsaved changes.\n\nSave them?";
  dialog.setMessage(fitting);
  EXPECT_EQ(dialog.getMessage(), fitting);

  const std::string longQuestion = "Do you really want to keep every one of the changed look parameters of this clip?";
  Gui::Label& message = *labels(dialog)[1];
  for (int round = 0; round < 2; ++round) {
    // A second message fits to the layout's width, not to the first text.
    dialog.setMessage("Short line\n" + longQuestion);
    const std::string shown = dialog.getMessage();
    // The prefix check also guards the next step: "Short line" and its line break are 11
    // characters, which are cut off to leave the shortened question.
    ASSERT_EQ(shown.rfind("Short line\n", 0), 0u) << shown;
    const std::string second = shown.substr(11);
    EXPECT_EQ(second.substr(second.size() - 4), "...?");
    EXPECT_LE(message.getTextWidth(second), 320);
    // Puts back one character of the question. If 40 characters are shown, 36 are text and 4 are
    // "...?", so 37 are tried here and must be too wide.
    std::string longer = longQuestion.substr(0, second.size() - 4 + 1) + "...?";
    EXPECT_GT(message.getTextWidth(longer), 320) << "shortened more than needed: " << second;
  }

  // A short word wider than the label cannot be shortened and stays whole.
  dialog.resize(185, 250);
  // Four characters are as short as the step goes, so fitting must end here although the line is
  // still too wide.
  dialog.setMessage("WWWW");
  EXPECT_EQ(dialog.getMessage(), "WWWW");
}

// The whole log is compared, so a missing, extra or early signal fails: the menus come back on
// before the answer is reported.
TEST_F(WarningDialogTest, EachAnswerClosesEnablesTheMenusAndThenReports) {
  struct Answer {
    const char* name;
    std::uint8_t key;  // 0: the button instead
    const char* button;
    std::vector<std::string> expected;
  };
  const std::vector<Answer> discardAnswers = {
      {"return", kReturn, "", {"menus:1", "save"}},
      {"escape", kEscape, "", {"menus:1", "cancel"}},
      {"save button", 0, "Save", {"menus:1", "save"}},
      {"don't save button", 0, "Don't Save", {"menus:1", "dontSave"}},
      {"cancel button", 0, "Cancel", {"menus:1", "cancel"}},
  };
  for (const Answer& answer : discardAnswers) {
    log.clear();
    // Each answer closes its box, so every round needs a new one.
    LMR::DiscardChangesDialog dialog(window.get());
    dialog.enableMenus.connect([this](bool on) { log.push_back(std::string("menus:") + (on ? "1" : "0")); });
    dialog.saveClicked.connect([this] { log.push_back("save"); });
    dialog.dontSaveClicked.connect([this] { log.push_back("dontSave"); });
    dialog.cancelClicked.connect([this] { log.push_back("cancel"); });
    if (answer.key) {
      pressKey(*window, answer.key);
    } else {
      findButton(dialog, answer.button)->clicked(*findButton(dialog, answer.button));
    }
    EXPECT_EQ(log, answer.expected) << answer.name;
    EXPECT_FALSE(dialog.isVisible()) << answer.name;
    EXPECT_FALSE(window->hasGrab()) << answer.name;
  }

  // Escape and Ignore give no answer signal here; only the menus entry may appear, which shows
  // that correctClicked stayed silent.
  const std::vector<Answer> invalidAnswers = {
      {"return", kReturn, "", {"menus:1", "correct"}},
      {"escape", kEscape, "", {"menus:1"}},
      {"correct button", 0, "Correct", {"menus:1", "correct"}},
      {"ignore button", 0, "Ignore", {"menus:1"}},
  };
  for (const Answer& answer : invalidAnswers) {
    log.clear();
    LMR::InvalidPathDialog dialog(window.get());
    dialog.enableMenus.connect([this](bool on) { log.push_back(std::string("menus:") + (on ? "1" : "0")); });
    dialog.correctClicked.connect([this] { log.push_back("correct"); });
    if (answer.key) {
      pressKey(*window, answer.key);
    } else {
      findButton(dialog, answer.button)->clicked(*findButton(dialog, answer.button));
    }
    EXPECT_EQ(log, answer.expected) << answer.name;
    EXPECT_FALSE(dialog.isVisible()) << answer.name;
  }
}

using WarningDialogScreenshot = ViewerFixture;

// Drawn on the real window and answered with a real click on "Don't Save".
TEST_F(WarningDialogScreenshot, DarkBodyWarningIconAndARealClick) {
  LMR::DiscardChangesDialog dialog(window.get());
  dialog.setTitle("Unsaved Look");
  dialog.setMessage("The current look contains unsaved changes.\nDo you want to save the changed look parameters?");
  // This offset of 100 and 80 is added to every box position below to get window coordinates.
  dialog.setPosition(100, 80, false);
  bool dontSave = false;
  dialog.dontSaveClicked.connect([&] { dontSave = true; });
  const Screenshot shot = shoot("discard-dialog");
  ASSERT_GT(shot.width, 700);
  // The body below the title bar is grey 33, left of the message.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(shot.at(100 + 150, 80 + 200, c), 33, 2);
  // The warning icon is drawn around x = 80 of the box, over the body.
  int coloured = 0;
  // The area is the icon's place in the layout, 55 columns from x = 53 and 57 rows from y = 66. A
  // pixel counts when its green differs from the body's 33 by more than 8.
  for (int y = 80 + 66; y < 80 + 66 + 57; ++y)
    for (int x = 100 + 53; x < 100 + 108; ++x)
      if (std::abs(shot.at(x, y, 1) - 33) > 8) ++coloured;
  EXPECT_GT(coloured, 200);

  Gui::Button* button = findButton(dialog, "Don't Save");
  ASSERT_NE(button, nullptr);
  // The button's position is relative to the box, so the box's offset and half the button's size
  // give its centre in the window.
  const int x = 100 + button->getX(false) + button->getWidth() / 2;
  const int y = 80 + button->getY(false) + button->getHeight() / 2;
  ASSERT_EQ(TestSupport::runProgram(
                {"xdotool", "mousemove", "--window", xWindowId(), std::to_string(x), std::to_string(y), "click", "1"}),
            0);
  // The click comes back through the X server some time after xdotool ends, so events are pumped
  // until the signal arrives.
  EXPECT_TRUE(pumpUntil([&] { return dontSave; }));
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace

}  // namespace WarningDialogTests
