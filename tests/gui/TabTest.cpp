#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/Font.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/Tab.h"
#include "support/TemporaryFolder.h"
#include "support/gui/ImportedScreen.h"
#include "support/gui/WidgetFixture.h"

namespace {

// A bar at (20, 30), 360 x 200, with close marks and the "+" tab; the pages
// are its children and its signals are logged as "current A", "close B",
// "add".
class TabTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    if (IsSkipped()) return;
    mBackdrop = std::make_unique<GuiTest::Backdrop>(mWindow.get());
    mBackdrop->resize(400, 300);
    mTab = makeBar(true, true);
  }
  void TearDown() override {
    mPages.clear();
    mTab.reset();
    mBackdrop.reset();
    GuiTest::WidgetTest::TearDown();
  }

  std::unique_ptr<Gui::Tab> makeBar(bool hasAddTab, bool hasCloseButtons) {
    auto tab = std::make_unique<Gui::Tab>(mWindow.get(), hasAddTab, hasCloseButtons);
    tab->setPosition(20, 30, false);
    tab->resize(360, 200);
    tab->mCurrentChanged.connect([this](Gui::Object* page) { mLog.push_back("current " + page->getName()); });
    tab->mCloseRequested.connect([this](Gui::Object* page) { mLog.push_back("close " + page->getName()); });
    tab->mAddRequested.connect([this] { mLog.push_back("add"); });
    return tab;
  }
  Gui::Object* page(const std::string& name) {
    for (const auto& page : mPages) {
      if (page->getName() == name) return page.get();
    }
    mPages.push_back(std::make_unique<GuiTest::Recorder>(mTab.get(), -1, name, nullptr));
    return mPages.back().get();
  }
  void addPages(const std::vector<std::string>& names) {
    for (const std::string& name : names) mTab->addTab(name, page(name));
  }
  // A move to the point, then a press there, as a user's click.
  bool clickAt(int x, int y) {
    Gui::MouseEvent move(x, y, Gui::kButtonLeft, 0);
    mWindow->mouseMoveEvent(move);
    Gui::MouseEvent press(x, y, Gui::kButtonLeft, 0);
    mWindow->mousePressEvent(press);
    Gui::MouseEvent release(x, y, Gui::kButtonLeft, 0);
    mWindow->mouseReleaseEvent(release);
    // Far away, so that the next click is never a double click.
    Gui::MouseEvent away(395, 295, Gui::kButtonRight, 0);
    mWindow->mousePressEvent(away);
    return press.isAccepted();
  }
  int tabCentreX(int index) { return 20 + mTab->getTabX(index) + mTab->getTabWidth(index) / 2; }
  bool clickTab(int index) { return clickAt(tabCentreX(index), 42); }
  // On the close mark, 4 pixels into the tab and centred in the row.
  bool clickClose(int index) { return clickAt(20 + mTab->getTabX(index) + 6, 42); }

  std::unique_ptr<GuiTest::Backdrop> mBackdrop;
  std::unique_ptr<Gui::Tab> mTab;
  std::vector<std::unique_ptr<GuiTest::Recorder>> mPages;
  std::vector<std::string> mLog;
};

TEST_F(TabTest, TabsKeepThePlusLastAndOnlyTheFirstTabIsAnnounced) {
  const Gui::Font* font = mWindow->getDefaultFont();
  EXPECT_EQ(mTab->getTitles(), std::vector<std::string>{"+"});
  EXPECT_EQ(mTab->getCurrentPage(), nullptr);
  mTab->addTab("Null", nullptr);
  addPages({"A", "Bb"});
  EXPECT_EQ(mTab->getTitles(), (std::vector<std::string>{"A", "Bb", "+"}));
  EXPECT_EQ(mLog, std::vector<std::string>{"current A"});
  EXPECT_EQ(mTab->getTabWidth(0), font->getTextWidth("A") + 60);
  EXPECT_EQ(mTab->getTabWidth(2), font->getTextWidth("+") + 26);
  EXPECT_EQ(mTab->indexOfPage(page("Bb")), 1);
  EXPECT_EQ(mTab->indexOfPage(nullptr), -1);
  EXPECT_EQ(mTab->getHeaderHeight(), 24);

  // The current page fills the frame below the row; the others are hidden.
  Gui::Object* a = page("A");
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(page("Bb")->isVisible());
  EXPECT_EQ(a->getX(true), 22);
  EXPECT_EQ(a->getY(true), 30 + 24 + 2);
  EXPECT_EQ(a->getWidth(), 356);
  EXPECT_EQ(a->getHeight(), 172);
  mTab->resize(300, 150);
  EXPECT_EQ(a->getWidth(), 296);
  EXPECT_EQ(a->getHeight(), 122);

  // Without the "+" tab and close marks the tabs are narrower.
  std::unique_ptr<Gui::Tab> plain = makeBar(false, false);
  plain->addTab("A", page("A2"));
  EXPECT_EQ(plain->getTitles(), std::vector<std::string>{"A"});
  EXPECT_EQ(plain->getTabWidth(0), font->getTextWidth("A") + 52);
}

TEST_F(TabTest, RemovingTabsMovesTheCurrentOneAsTheUserExpects) {
  addPages({"A", "B", "C"});
  mTab->setCurrentPage(page("C"));
  mLog.clear();
  // The current last tab goes: the previous one becomes current, announced.
  mTab->removeTab(page("C"));
  EXPECT_EQ(mTab->getCurrentPage(), page("B"));
  EXPECT_EQ(mLog, std::vector<std::string>{"current B"});
  EXPECT_TRUE(page("B")->isVisible());
  // The removed page is left as it was, for its owner to deal with.
  EXPECT_TRUE(page("C")->isVisible());

  // A tab before the current one goes: the same page stays current, quietly.
  mLog.clear();
  mTab->removeTab(page("A"));
  EXPECT_EQ(mTab->getCurrentPage(), page("B"));
  EXPECT_EQ(mTab->getCurrentIndex(), 0);
  EXPECT_TRUE(mLog.empty());

  // A page without tab changes nothing.
  mTab->setCurrentPage(page("Z"));
  mTab->removeTab(page("Z"));
  EXPECT_EQ(mTab->getCurrentPage(), page("B"));
  EXPECT_TRUE(mLog.empty());

  // The only tab goes: nothing current, nothing announced.
  mTab->removeTab(page("B"));
  EXPECT_EQ(mTab->getCurrentPage(), nullptr);
  EXPECT_EQ(mTab->getCurrentIndex(), 0);
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(mTab->getTitles(), std::vector<std::string>{"+"});

  // The first current tab of three goes: the next one takes its place.
  addPages({"D", "E", "F"});
  mLog.clear();
  mTab->removeTab(page("D"));
  EXPECT_EQ(mTab->getCurrentPage(), page("E"));
  EXPECT_EQ(mLog, std::vector<std::string>{"current E"});
}

TEST_F(TabTest, ClicksChooseTabsAskForPagesAndForClosing) {
  addPages({"A", "B"});
  mLog.clear();
  EXPECT_TRUE(clickTab(2));
  EXPECT_EQ(mLog, std::vector<std::string>{"add"});
  EXPECT_EQ(mTab->getCurrentPage(), page("A"));

  EXPECT_TRUE(clickTab(1));
  EXPECT_EQ(mLog.back(), "current B");
  EXPECT_TRUE(page("B")->isVisible());
  EXPECT_FALSE(page("A")->isVisible());

  // The close mark of a tab that is not current asks; the tab stays.
  EXPECT_TRUE(clickClose(0));
  EXPECT_TRUE(mTab->isHoverOnClose());
  EXPECT_EQ(mLog.back(), "close A");
  EXPECT_EQ(mTab->getTitles(), (std::vector<std::string>{"A", "B", "+"}));
  EXPECT_EQ(mTab->getCurrentPage(), page("B"));

  // A disabled tab is not chosen, but its close mark works; so is a
  // disabled "+" tab.
  mTab->setTabEnabled(0, false);
  mTab->setTabEnabled(2, false);
  mTab->setTabEnabled(7, true);
  EXPECT_FALSE(mTab->isTabEnabled(0));
  EXPECT_FALSE(mTab->isTabEnabled(7));
  mLog.clear();
  clickTab(0);
  clickTab(2);
  EXPECT_TRUE(mLog.empty());
  clickClose(0);
  EXPECT_EQ(mLog, std::vector<std::string>{"close A"});

  // Below the row the page area takes the press but chooses nothing; right
  // of the last tab nothing is hovered; outside the bar nothing happens.
  mLog.clear();
  EXPECT_TRUE(clickAt(100, 150));
  EXPECT_TRUE(clickAt(370, 42));
  EXPECT_EQ(mTab->getHoverIndex(), -1);
  EXPECT_FALSE(clickAt(10, 10));
  EXPECT_TRUE(mLog.empty());
}

TEST_F(TabTest, TheRowStartsLeftCentredOrRightAndThePointerLeftOfItHitsTheFirstTab) {
  addPages({"A", "B"});
  int total = 0;
  for (int index = 0; index < 3; ++index) total += mTab->getTabWidth(index);
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, (360 - total) / 2}, {2, 360 - total}, {5, 360 - total}};
  for (const auto& [alignment, start] : cases) {
    mTab->setTabAlignment(alignment);
    EXPECT_EQ(mTab->getTabX(0), start) << alignment;
  }
  mTab->setTabAlignment(2);
  Gui::MouseEvent move(25, 40, Gui::kButtonLeft, 0);
  mWindow->mouseMoveEvent(move);
  EXPECT_EQ(mTab->getHoverIndex(), 0);
  EXPECT_FALSE(mTab->isHoverOnClose());
}

TEST_F(TabTest, DrawsTheRowThePageFrameAndTheHoveredCloseMark) {
  addPages({"A", "B"});
  Gui::MouseEvent move(20 + mTab->getTabX(1) + 6, 42, Gui::kButtonLeft, 0);
  mWindow->mouseMoveEvent(move);
  const GuiTest::Screen screen = render();
  // The current tab is lighter than the other one, and opens into the page.
  const int currentX = 20 + mTab->getTabX(0) + 3;
  const int otherX = 20 + mTab->getTabX(1) + mTab->getTabWidth(1) - 4;
  EXPECT_GT(screen.at(currentX, 36, 0), screen.at(otherX, 36, 0));
  EXPECT_EQ(screen.at(currentX, 30 + 25, 0), screen.at(currentX, 30 + 40, 0));
  EXPECT_NE(screen.at(otherX, 30 + 25, 0), screen.at(otherX, 30 + 40, 0));
  // The page frame's edges, right of the row's end.
  EXPECT_TRUE(screen.hasInk(360, 30 + 24, 380, 30 + 26));
  EXPECT_TRUE(screen.hasInk(20, 229, 380, 230));
  // The hovered close mark's red disc, and the title in the current tab.
  const Gui::Png* close = mWindow->getTabCloseImage();
  const int markX = 20 + mTab->getTabX(1) + 4 + close->getWidth() / 4;
  const int markY = 30 + (24 - close->getHeight()) / 2 + 1;
  EXPECT_GT(screen.at(markX - 2, markY, 0), screen.at(markX - 2, markY, 2) + 40);
  const int titleX = 20 + mTab->getTabX(0) + mTab->getTabWidth(0) / 2;
  EXPECT_TRUE(screen.hasInk(titleX - 4, 34, titleX + 4, 50));
}

class TabInputTest : public TabTest {};

TEST_F(TabInputTest, RealClicksSwitchPagesAndAskForANewOne) {
  addPages({"Look", "Clip"});
  xWindowId();
  mLog.clear();
  xdotool({"mousemove", "--sync", std::to_string(tabCentreX(1)), "42", "click", "1"});
  ASSERT_TRUE(pumpUntil([this] { return mTab->getCurrentPage() == page("Clip"); }));
  xdotool({"mousemove", "--sync", std::to_string(tabCentreX(2)), "40", "click", "1"});
  ASSERT_TRUE(pumpUntil([this] { return mLog.size() == 2; }));
  EXPECT_EQ(mLog, (std::vector<std::string>{"current Clip", "add"}));

  // What the X server shows: the current tab lighter than the other.
  TestSupport::TemporaryFolder folder("lumora-tab-shot");
  mWindow->drawFrame();
  mWindow->drawFrame();
  const GuiTest::Screen screen = GuiTest::importWindow(xWindowId(), 400, 300, folder.file("tabs.png"));
  ASSERT_EQ(screen.rgb.size(), 400u * 300u * 3u);
  EXPECT_GT(screen.at(20 + mTab->getTabX(1) + 4, 36, 1), screen.at(20 + mTab->getTabX(0) + 4, 36, 1));
}

}  // namespace
