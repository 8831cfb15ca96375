/*
 * Checks the dropdown and its popup list without an X server, by handing events straight to a test
 * window. A fixture builds a dropdown with numbered entries and records each selection report, so
 * a test can tell a silent change from a reported one. While the list is open it holds the
 * window's top grab, which is how keys and outside clicks reach it. The last test covers the plain
 * list and a popup whose owner is not a dropdown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "gui/Dropdown.h"
#include "gui/DropdownList.h"
#include "gui/KeyEvent.h"
#include "gui/List.h"
#include "gui/ListItem.h"
#include "gui/MouseEvent.h"
#include "gui/TextField.h"

namespace {

// A 120 x 24 dropdown at (100, 100) in an 800 x 600 window; its reports are
// kept as "index text".
struct Fixture {
  // Entry number n is called "en" and holds the value n * 10, so index and value can't be confused
  // in a check.
  explicit Fixture(int entries, int y = 100) {
    dropdown.setPosition(100, y, true);
    dropdown.resize(120, 24);
    for (int index = 0; index < entries; ++index) dropdown.addItem("e" + std::to_string(index), index * 10);
    // The slot keeps this, so a Fixture must stay where it was built and must not be copied or
    // moved.
    dropdown.mSelectionChanged.connect([this](Gui::Control&, int index, const std::string& text) {
      reports.push_back(std::to_string(index) + " " + text);
    });
  }
  void click(int x, int y) {
    Gui::MouseEvent press(x, y, Gui::kButtonLeft, 0);
    window.mousePressEvent(press);
    Gui::MouseEvent release(x, y, Gui::kButtonLeft, 0);
    window.mouseReleaseEvent(release);
  }
  void key(std::uint8_t code) {
    Gui::KeyRecord record;
    record.code = code;
    record.special = 1;
    Gui::KeyEvent event(0, 0, record, 0);
    window.keyPressEvent(event);
  }
  Gui::DropdownList& popup() { return *dropdown.getPopup(); }

  // The window comes first: members are built in this order and destroyed in reverse, so the
  // dropdown never outlives its parent.
  GuiTest::TestWindow window{800, 600};
  Gui::Dropdown dropdown{&window, -1};
  std::vector<std::string> reports;
};

struct PopupCase {
  int entries;
  int dropdownY;
  int listY;
  int listHeight;
};

TEST(DropdownTest, TheListShowsAtMostSixRowsBelowOrAboveWhenThereIsNoRoom) {
  // The list overlaps the box by 2 pixels and is rows * 20 + 4 high, with one row's height kept
  // when there are no entries: 10 entries give 6 * 20 + 4 = 124. Below, it starts at y + 22;
  // above, at y + 2 - height. At y = 513 it ends at 535 + 64 = 599 and stays below; at 514 it
  // would end at 600, so it flips to 514 + 2 - 64 = 452.
  const std::vector<PopupCase> cases = {
      {10, 100, 122, 124},
      {0, 100, 122, 24},
      {3, 100, 122, 64},
      {3, 600 - 30 - 24, 546 - 62, 64},
      {3, 513, 535, 64},
      {3, 514, 452, 64},
  };
  for (const PopupCase& c : cases) {
    Fixture f(c.entries, c.dropdownY);
    f.dropdown.openPopup();
    ASSERT_TRUE(f.dropdown.isOpen());
    EXPECT_EQ(f.popup().getY(true), c.listY) << c.entries << " at " << c.dropdownY;
    EXPECT_EQ(f.popup().getHeight(), c.listHeight) << c.entries << " at " << c.dropdownY;
    // The list is inset by 2 pixels on both sides: 100 + 2, and 120 - 4 wide.
    EXPECT_EQ(f.popup().getX(true), 102);
    EXPECT_EQ(f.popup().getWidth(), 116);
    EXPECT_EQ(f.window.getTopGrab(), &f.popup());
    // Moving the open dropdown takes its list along.
    f.dropdown.setPosition(200, c.dropdownY, true);
    EXPECT_EQ(f.popup().getX(true), 202);
  }
}

TEST(DropdownTest, SettingTheIndexOrValueShowsTheTextAndReportsUnlessSilent) {
  Fixture f(4);
  f.dropdown.setCurrentIndex(2, true);
  EXPECT_EQ(f.dropdown.getText(), "e2");
  EXPECT_EQ(f.dropdown.getCurrentIndex(), 2);
  EXPECT_TRUE(f.reports.empty());
  // Selecting the current index again reports nothing, even when the call is not silent.
  f.dropdown.setCurrentIndex(2, false);
  f.dropdown.setCurrentIndex(2, true);
  EXPECT_TRUE(f.reports.empty());
  f.dropdown.setCurrentIndex(1, false);
  EXPECT_EQ(f.reports, (std::vector<std::string>{"1 e1"}));
  // An index outside 0 to 3 is ignored and leaves both the selection and the reports alone.
  for (int outside : {-1, 4, 99}) f.dropdown.setCurrentIndex(outside, false);
  EXPECT_EQ(f.dropdown.getCurrentIndex(), 1);
  EXPECT_EQ(f.reports.size(), 1u);

  f.dropdown.addItem("again 30", 30);
  // The call returns 5 while the selected index is 4, so its result must not be used as an index.
  EXPECT_EQ(f.dropdown.setCurrentValue(30, true), 5);
  // The last entry holding the value wins.
  EXPECT_EQ(f.dropdown.getCurrentIndex(), 4);
  EXPECT_EQ(f.dropdown.getCurrentValue(), 30);
  f.dropdown.setCurrentValue(77, false);
  EXPECT_EQ(f.dropdown.getCurrentIndex(), 4);

  f.dropdown.clearSelection();
  EXPECT_EQ(f.dropdown.getCurrentIndex(), -1);
  EXPECT_EQ(f.dropdown.getCurrentValue(), -1);
  EXPECT_EQ(f.dropdown.getText(), "");
  EXPECT_EQ(f.reports.size(), 1u);
}

TEST(DropdownTest, ArrowsWrapTheHighlightAndReturnOrEscapeClose) {
  Fixture f(3);
  f.dropdown.openPopup();
  // Code 131 moves down and 129 up. With nothing highlighted the first 131 lands on row 0; 129
  // then wraps to row 2, the last.
  const std::vector<std::pair<std::uint8_t, int>> steps = {{131, 0}, {129, 2}, {131, 0}, {131, 1}, {131, 2}, {131, 0}};
  for (const auto& [code, highlighted] : steps) {
    f.key(code);
    EXPECT_EQ(f.popup().getCurrentIndex(), highlighted);
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(static_cast<Gui::ListItem*>(f.popup().getItem(row))->isHighlighted(), row == highlighted);
    }
  }
  // The highlight is not the selection.
  EXPECT_EQ(f.dropdown.getCurrentIndex(), -1);
  f.key(13);
  EXPECT_FALSE(f.dropdown.isOpen());
  EXPECT_EQ(f.dropdown.getCurrentIndex(), 0);
  EXPECT_EQ(f.dropdown.getText(), "e0");
  // Choosing with Return reports the selection twice, so a receiver must cope with a repeated
  // report.
  EXPECT_EQ(f.reports, (std::vector<std::string>{"0 e0", "0 e0"}));

  f.reports.clear();
  f.dropdown.openPopup();
  f.key(131);
  f.key(27);
  EXPECT_FALSE(f.dropdown.isOpen());
  EXPECT_FALSE(f.window.hasGrab());
  EXPECT_EQ(f.dropdown.getCurrentIndex(), 0);
  EXPECT_TRUE(f.reports.empty());

  // This one has entries but no highlighted row: Return then has nothing to choose and leaves the
  // list open.
  Fixture empty(3);
  empty.dropdown.openPopup();
  empty.key(13);
  EXPECT_TRUE(empty.dropdown.isOpen());
  EXPECT_TRUE(empty.reports.empty());
}

TEST(DropdownTest, ClicksOpenChooseAndCloseAndADisabledDropdownIgnoresThem) {
  Fixture f(3);
  // The top and bottom two pixels of the box do not open it.
  // (Clicks stay apart, so that none makes a double click.)
  f.click(140, 101);
  EXPECT_FALSE(f.dropdown.isOpen());
  f.click(150, 102);
  ASSERT_TRUE(f.dropdown.isOpen());
  // Choosing the second row: the list selects on the click and closes.
  f.click(150, 122 + 2 + 20 + 10);
  EXPECT_FALSE(f.dropdown.isOpen());
  EXPECT_EQ(f.dropdown.getText(), "e1");
  ASSERT_FALSE(f.reports.empty());
  EXPECT_EQ(f.reports.back(), "1 e1");

  // A click outside reports the unchanged selection again.
  f.reports.clear();
  f.click(150, 110);
  ASSERT_TRUE(f.dropdown.isOpen());
  f.click(600, 400);
  EXPECT_FALSE(f.dropdown.isOpen());
  EXPECT_EQ(f.reports, (std::vector<std::string>{"1 e1"}));

  f.dropdown.setEnabled(false);
  f.click(160, 110);
  EXPECT_FALSE(f.dropdown.isOpen());
  f.dropdown.setEnabled(true);
  f.dropdown.openPopup();
  // Disabling stops new clicks from opening the list but does not close one that is already open.
  f.dropdown.setEnabled(false);
  EXPECT_TRUE(f.dropdown.isOpen());

  // Hiding or clearing closes without a report.
  f.reports.clear();
  f.dropdown.setVisible(false);
  EXPECT_FALSE(f.dropdown.isOpen());
  f.dropdown.setVisible(true);
  f.dropdown.openPopup();
  f.dropdown.clear();
  EXPECT_FALSE(f.dropdown.isOpen());
  EXPECT_EQ(f.dropdown.getText(), "");
  EXPECT_EQ(f.dropdown.getCurrentIndex(), -1);
  EXPECT_EQ(f.dropdown.getCount(), 0);
  EXPECT_TRUE(f.reports.empty());
  EXPECT_FALSE(f.window.hasGrab());
}

TEST(ListTest, RowsAreIndicesAndDropdownEntriesAreNeverRenamed) {
  GuiTest::TestWindow window(800, 600);
  Gui::List list(&window, -1);
  EXPECT_FALSE(list.isRootVisible());
  // The value is the character's code, so that row 2 and its value 'c' are clearly different
  // numbers.
  for (const char* text : {"a", "b", "c"}) list.addItem(text, static_cast<int>(text[0]));
  EXPECT_EQ(list.getItemCount(), 3);
  EXPECT_EQ(list.getSelectedRow(), -1);
  EXPECT_EQ(list.getSelectedValue(), -1);
  list.selectItem(list.getItem(2), false, false);
  EXPECT_EQ(list.getSelectedRow(), 2);
  EXPECT_EQ(list.getSelectedValue(), 'c');
  EXPECT_EQ(list.getItem(3), nullptr);
  EXPECT_TRUE(list.getItem(0)->isEditable());

  // Without a drop-down owner, a click outside hides the list and ends its grab.
  Gui::DropdownList popup(&window, &list, -1);
  popup.addItem("x");
  EXPECT_FALSE(popup.getItem(0)->isEditable());
  EXPECT_FALSE(popup.isDragEnabled());
  popup.resize(100, 60);
  window.pushGrab(&popup, Gui::kGrabAll);
  Gui::MouseEvent outside(500, 500, Gui::kButtonLeft, 0);
  // The popup covers 100 by 60, so (500, 500) is outside it and reaches it through the grab.
  window.mousePressEvent(outside);
  EXPECT_FALSE(popup.isVisible());
  EXPECT_FALSE(window.hasGrab());
}

}  // namespace
