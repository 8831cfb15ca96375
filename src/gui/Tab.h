#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"

namespace Gui {

class Font;
class Png;

// A row of tabs over a page area: the current tab's page is shown below the
// row, the others are hidden. Tabs may show a close mark while hovered, and
// a trailing "+" tab asks for a new page. The pages are not owned: the bar
// shows, hides, places and sizes them, and leaves closing to its owner.
class Tab : public Control {
 public:
  Tab(Object* parent, bool hasAddTab, bool hasCloseButtons);
  ~Tab() override;

  // A null page is refused. The first tab becomes current and is announced.
  void addTab(const std::string& title, Object* page);
  // The page is neither deleted nor hidden.
  void removeTab(Object* page);
  void setCurrentPage(Object* page);
  // Null when no tab is current.
  Object* getCurrentPage() const;
  // Among the tabs with a page; -1 when absent.
  int indexOfPage(const Object* page) const;
  void setTabEnabled(int index, bool enabled);
  bool isTabEnabled(int index) const;
  // 0 left, 1 centred, anything else right.
  void setTabAlignment(int alignment) { mAlignment = alignment; }
  int getHeaderHeight() const { return mHeaderHeight; }
  void layoutTabs();

  int getCurrentIndex() const { return mCurrent; }
  int getHoverIndex() const { return mHover; }
  bool isHoverOnClose() const { return mHoverOnClose; }
  // Titles in row order, "+" included.
  std::vector<std::string> getTitles() const;
  // The tab's left edge relative to the bar, and its width.
  int getTabX(int index) const;
  int getTabWidth(int index) const;

  void setSize(int width, int height) override;
  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseDoubleClickEvent(MouseEvent& event) override;
  void drawEvent() override;

  boost::signals2::signal<void(Object*)> mCurrentChanged;
  boost::signals2::signal<void(Object*)> mCloseRequested;
  boost::signals2::signal<void()> mAddRequested;

 private:
  struct Record {
    std::string title;
    Object* page;
    bool enabled;
    int textWidth;
    int tabWidth;
  };

  int realTabCount() const;
  int rowStart() const;
  int textWidthOf(const std::string& text) const;
  bool onCloseMark(const Record& record, int tabX, int x, int y) const;
  void choose(MouseEvent& event);
  void drawTab(int index, int x);

  Png* mTabImage;
  Png* mCloseImage;
  Font* mFont;
  int mTotalWidth = 0;
  int mHeaderHeight = 24;
  int mAlignment = 0;
  bool mHasAddTab;
  bool mHasCloseButtons;
  int mCurrent = 0;
  int mHover = -1;
  bool mHoverOnClose = false;
  std::vector<Record> mTabs;
};

}  // namespace Gui
