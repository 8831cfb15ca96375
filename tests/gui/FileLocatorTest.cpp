/*
 * Drives a FileLocator, a path field with a browse button, and checks the path it keeps, the text
 * it shows and the signals it sends. Keys are sent to the window and reach the field while it
 * holds the keyboard, so startEditing() comes before typing. AnsweringWindow stands in for the
 * file chooser, and LocatorFixture collects path and Tab signals in one list so that their order
 * can be checked. Further tests cover layout, drops inside and outside the bounds, and a tree
 * connection that must end with the locator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "gui/Button.h"
#include "gui/FileLocator.h"
#include "gui/FileTextField.h"
#include "gui/KeyEvent.h"
#include "gui/Tree.h"

namespace {

// Answers the file chooser with a set result and keeps what it was asked.
class AnsweringWindow : public GuiTest::TestWindow {
 public:
  std::vector<std::string> showFileDialog(const std::string& title, bool save, const std::string& initialPath,
                                          const std::vector<std::string>& extensions, bool basket, bool folders,
                                          const std::string& fileName) override {
    // Flattens the request into one string, such as "Open|open|/stored/look.cube|2|single|files|".
    // Of the extensions just their number is kept.
    asked.push_back(title + "|" + (save ? "save" : "open") + "|" + initialPath + "|" + std::to_string(extensions.size()) +
                    "|" + (basket ? "basket" : "single") + "|" + (folders ? "folders" : "files") + "|" + fileName);
    return answer;
  }
  // Left empty, this is what a cancelled chooser returns.
  std::vector<std::string> answer;
  std::vector<std::string> asked;
};

struct LocatorFixture {
  LocatorFixture() : locator(&window) {
    locator.resize(200, 24);
    locator.mPathChanged.connect([this](Gui::Control&, std::string path) { signals.push_back("path " + path); });
    locator.mTabPressed.connect([this](Gui::Control&, bool back) { signals.push_back(back ? "backtab" : "tab"); });
  }
  // Sends a key known by its code, such as 13 for Return, with the special mark that sets it apart
  // from typed text.
  void special(std::uint8_t code, Gui::Modifiers modifiers = 0) {
    Gui::KeyRecord key;
    key.code = code;
    key.special = 1;
    Gui::KeyEvent event(0, 0, key, modifiers);
    window.keyPressEvent(event);
  }
  // Sends one event per byte, so it suits ASCII text; a multi-byte character would arrive in
  // pieces.
  void type(const std::string& text) {
    for (char c : text) {
      Gui::KeyRecord key;
      key.text[0] = c;
      key.code = static_cast<std::uint8_t>(c);
      Gui::KeyEvent event(0, 0, key, 0);
      window.keyPressEvent(event);
    }
  }
  std::string shown() const { return locator.getTextField()->getText(); }

  // Declared before the locator, which is built with its address: the window is constructed first
  // and destroyed last.
  AnsweringWindow window;
  Gui::FileLocator locator;
  std::vector<std::string> signals;
};

TEST(FileLocatorTest, AFileFieldRefusesWhatCannotStandInAPath) {
  GuiTest::TestWindow window;
  FileTextField field(&window);
  // Besides the four punctuation marks, control characters are refused up to 0x1f, the last one
  // before the space. Backslashes, colons, angle brackets and invalid UTF-8 pass, and so does
  // empty text.
  for (const char* refused : {"a?b", "a*", "\"q\"", "a|b", "tab\there", "line\nfeed", "\x1f"}) {
    EXPECT_FALSE(field.acceptText(refused)) << refused;
  }
  for (const char* accepted : {"/home/user/look.cube", "C:\\grades", "<a>", "Ünïcode", "bad\xff", ""}) {
    EXPECT_TRUE(field.acceptText(accepted)) << accepted;
  }
}

struct EditCase {
  const char* name;
  std::string typed;
  std::uint8_t endKey;
  Gui::Modifiers modifiers;
  std::string path;
  std::string shown;
  std::vector<std::string> signals;
};

TEST(FileLocatorTest, EditsCommitOnReturnAndTabAndEscapeRestores) {
  // Each case starts from "/a/b" and types at its end, so "c" gives "/a/bc". In the tab case the
  // path signal comes before the Tab signal, so a listener moving the focus finds the new path in
  // place. The tab in the refused case lacks the special mark: it is turned down as a character
  // and does not end the edit, hence no signal.
  const std::vector<EditCase> cases = {
      {"same text", "", 13, 0, "/a/b", "/a/b", {}},
      {"new text", "c", 13, 0, "/a/bc", "/a/bc", {"path /a/bc"}},
      {"escape", "c", 27, 0, "/a/b", "/a/b", {}},
      {"tab", "/d", 9, 0, "/a/b/d", "/a/b/d", {"path /a/b/d", "tab"}},
      {"shift tab", "", 9, Gui::kModifierShift, "/a/b", "/a/b", {"backtab"}},
      {"refused", "?\t", 13, 0, "/a/b", "/a/b", {}},
  };
  for (const EditCase& c : cases) {
    // A fresh fixture per case keeps signals and paths of one case out of the next.
    LocatorFixture f;
    // With an empty display text the path itself is shown.
    f.locator.setPath("/a/b", "");
    f.locator.startEditing();
    ASSERT_TRUE(f.locator.isEditing());
    // Editing holds the keyboard; Right ends the whole-text selection, and
    // Tab is not typed, it ends the edit.
    f.special(130);
    f.type(c.typed);
    f.special(c.endKey, c.modifiers);
    EXPECT_FALSE(f.locator.isEditing()) << c.name;
    EXPECT_FALSE(f.window.hasGrab()) << c.name;
    EXPECT_EQ(f.locator.getPath(), c.path) << c.name;
    EXPECT_EQ(f.shown(), c.shown) << c.name;
    EXPECT_EQ(f.signals, c.signals) << c.name;
  }
}

TEST(FileLocatorTest, APathShownUnderADisplayTextSurvivesAnUntouchedEdit) {
  LocatorFixture f;
  f.locator.setPath("/very/long/folder/look.cube", "look.cube");
  EXPECT_EQ(f.shown(), "look.cube");
  f.locator.startEditing();
  f.special(13);
  EXPECT_EQ(f.locator.getPath(), "/very/long/folder/look.cube");
  EXPECT_TRUE(f.signals.empty());
  // A real edit takes the text.
  f.locator.startEditing();
  f.special(130);
  f.type("x");
  f.special(13);
  // The edited display text replaces the whole path, so the folder part is gone: the result is not
  // "/very/long/folder/look.cubex".
  EXPECT_EQ(f.locator.getPath(), "look.cubex");
  EXPECT_EQ(f.signals, (std::vector<std::string>{"path look.cubex"}));
}

TEST(FileLocatorTest, BrowsingAsksThePreselectionAndReportsEveryChangedPath) {
  LocatorFixture f;
  f.locator.setFilters({"cube", "3dl"});
  f.locator.setPath("/stored/look.cube", "/shown/look.cube");
  // Cancelled: nothing changes.
  f.locator.browse();
  // The chooser is asked with the stored path, not with the display text.
  EXPECT_EQ(f.window.asked.back(), "Open|open|/stored/look.cube|2|single|files|");
  EXPECT_EQ(f.locator.getPath(), "/stored/look.cube");
  EXPECT_TRUE(f.signals.empty());
  // A result equal to the shown text still becomes the path and is reported.
  f.window.answer = {"/shown/look.cube"};
  f.locator.browse();
  EXPECT_EQ(f.locator.getPath(), "/shown/look.cube");
  EXPECT_EQ(f.signals, (std::vector<std::string>{"path /shown/look.cube"}));
  // The same path again is no change.
  f.locator.browse();
  EXPECT_EQ(f.signals.size(), 1u);

  // Both slots run, but the last result counts. Each is given the locator's own path, not the
  // result of the slot before, which is why the request below holds "/shown/look.cube.folder" and
  // not "/first.folder".
  f.locator.mPreselection.connect([](Gui::Control&, std::string) { return std::string("/first"); });
  f.locator.mPreselection.connect([](Gui::Control&, std::string path) { return path + ".folder"; });
  f.locator.setFolderMode(true);
  f.window.answer = {"/picked", "/ignored"};
  f.locator.browse();
  // Folder mode passes no extensions, although two filters are still set. Of the two answers, the
  // first becomes the path.
  EXPECT_EQ(f.window.asked.back(), "Open|open|/shown/look.cube.folder|0|single|folders|");
  EXPECT_EQ(f.locator.getPath(), "/picked");
  EXPECT_EQ(f.shown(), "/picked");
}

TEST(FileLocatorTest, LayoutDropsAndEnabling) {
  LocatorFixture f;
  f.locator.setPosition(100, 50, true);
  f.locator.resize(200, 24);
  Gui::Button* button = f.locator.getButton();
  EXPECT_EQ(f.locator.getTextField()->getWidth(), 175);
  // The button's x is relative to the locator: the locator's own 100 does not appear in it.
  EXPECT_EQ(button->getX(false), 200 - button->getWidth() - 2);
  f.locator.setButtonState(true, false);
  // Resizing to the same size lays the parts out again, so the gained width comes from the button
  // state alone.
  f.locator.resize(200, 24);
  EXPECT_EQ(f.locator.getTextField()->getWidth(), 175 + button->getWidth());

  int dropped = 0;
  f.locator.mItemsDropped.connect([&dropped](Gui::Control&, Gui::Tree*, std::vector<Gui::TreeItem*>) { ++dropped; });
  struct Drop {
    int x, y;
    bool reported;
  };
  // Drops use window coordinates, and the far edges lie outside: x runs from 100 to 299 (100 + 200
  // - 1) and y from 50 to 73 (50 + 24 - 1). So (299, 73) is reported while x = 300 and y = 74 are
  // not.
  for (const Drop& drop : std::vector<Drop>{{100, 50, true}, {299, 73, true}, {300, 60, false}, {150, 74, false},
                                            {99, 60, false}}) {
    const int before = dropped;
    f.locator.dropItems(drop.x, drop.y, nullptr, {});
    EXPECT_EQ(dropped - before, drop.reported ? 1 : 0) << drop.x << "," << drop.y;
  }

  f.locator.setEnabled(false);
  EXPECT_FALSE(f.locator.getTextField()->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  f.locator.setHighlighted(true);
  // The highlight colour is expected even though the field is still disabled here.
  EXPECT_EQ(f.locator.getTextField()->getTextColor(), 0x0097F2FFu);
}

// A tree's drags reach a locator connected as its drop target, and stop
// reaching it once the locator is gone.
TEST(FileLocatorTest, ATreeDropsOntoAConnectedLocatorUntilItIsDeleted) {
  AnsweringWindow window;
  Gui::Tree tree(&window, -1);
  auto locator = std::make_unique<Gui::FileLocator>(&window);
  locator->setPosition(100, 50, true);
  locator->resize(200, 24);
  std::vector<Gui::Tree*> sources;
  locator->mItemsDropped.connect(
      [&sources](Gui::Control&, Gui::Tree* source, std::vector<Gui::TreeItem*>) { sources.push_back(source); });
  tree.connectDropTarget(locator.get());

  // A move reports nothing, the release at (150, 60) falls inside the locator and the one at (20,
  // 20) outside, which leaves a single entry in sources.
  tree.mDragMoved(150, 60, &tree, nullptr);
  tree.mDragReleased(150, 60, &tree, {});
  tree.mDragReleased(20, 20, &tree, {});
  EXPECT_EQ(sources, std::vector<Gui::Tree*>{&tree});

  locator.reset();
  // Deleting the locator must take its slot off the tree's signal; a slot left behind would run on
  // freed memory in the release below.
  EXPECT_TRUE(tree.mDragReleased.empty());
  tree.mDragReleased(150, 60, &tree, {});
}

}  // namespace
