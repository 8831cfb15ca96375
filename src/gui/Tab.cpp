/*
 * Keeps a row of tabs and shows the page of the current one below it. mTabs holds the row in order
 * with the "+" record, if there is one, last and without a page, so an index among the pages is
 * also an index into mTabs; mCurrent and mHover rely on that. A mouse move works out which tab and
 * close mark lie under the pointer, and a press or double click then acts on that stored result.
 * Adding or removing a tab ends in layoutTabs, while choosing one calls setSize to swap the
 * visible page.
 */
#include "gui/Tab.h"

#include <algorithm>

#include "gui/Font.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

namespace {

constexpr int kFrameColumns = 10;
constexpr int kCurrentFrameX = 10;
// Paddings are added to the text width, and the title is centred in the sum: a 40 pixel title with
// a padding of 52 gives a 92 pixel tab with its text starting 26 pixels in.
constexpr int kAddTabPadding = 26;
constexpr int kTabPaddingWithClose = 60;
constexpr int kTabPadding = 52;
constexpr int kCloseInset = 4;

}  // namespace

Tab::Tab(Object* parent, bool hasAddTab, bool hasCloseButtons)
    : Control(parent, -1),
      mTabImage(mWindow->getTabImage()),
      mCloseImage(mWindow->getTabCloseImage()),
      mFont(mWindow->getDefaultFont()),
      mHasAddTab(hasAddTab),
      mHasCloseButtons(hasCloseButtons) {
  mName = "Tab";
  if (hasAddTab) {
    const int width = textWidthOf("+");
    // The null page marks this record as the "+" tab: page handling skips it, and choose turns a
    // press on it into mAddRequested.
    mTabs.push_back({"+", nullptr, true, width, width + kAddTabPadding});
    mTotalWidth += width + kAddTabPadding;
  }
}

Tab::~Tab() = default;

int Tab::textWidthOf(const std::string& text) const { return mFont ? mFont->getTextWidth(text) : 0; }

int Tab::realTabCount() const { return static_cast<int>(mTabs.size()) - (mHasAddTab ? 1 : 0); }

void Tab::addTab(const std::string& title, Object* page) {
  if (!page) return;
  const int width = textWidthOf(title);
  const Record record{title, page, true, width, width + (mHasCloseButtons ? kTabPaddingWithClose : kTabPadding)};
  // Goes in just before the "+" tab so that it stays last: with two pages and "+", the new record
  // takes index 2 and "+" moves to 3.
  mTabs.insert(mTabs.begin() + realTabCount(), record);
  layoutTabs();
  // mCurrent is 0 while there are no pages, so the first page is current without being chosen and
  // only needs announcing.
  if (realTabCount() == 1) mCurrentChanged(page);
}

void Tab::removeTab(Object* page) {
  const int count = realTabCount();
  const int index = indexOfPage(page);
  if (index < 0) return;
  mTabs.erase(mTabs.begin() + index);
  if (index == mCurrent) {
    // count is from before the removal. With three pages and the last one current, 2 >= 2 steps
    // back to 1; with index 1 current, the index stays and now names the tab that followed.
    // Removing the only page leaves 0 and announces nothing.
    if (mCurrent >= count - 1 && mCurrent > 0) --mCurrent;
    if (count - 1 > 0) mCurrentChanged(mTabs[mCurrent].page);
  } else if (index < mCurrent) {
    // A tab to the left has gone, so the index moves down to keep the same page current.
    --mCurrent;
  }
  layoutTabs();
}

void Tab::setCurrentPage(Object* page) {
  const int index = indexOfPage(page);
  if (index < 0) return;
  mCurrent = index;
  mCurrentChanged(page);
  // The size is unchanged; the call is made to show the new page and hide the others.
  setSize(mWidth, mHeight);
  update();
}

Object* Tab::getCurrentPage() const {
  // The bound includes the "+" tab: when it alone is left, index 0 passes and its null page is
  // returned.
  if (mCurrent < 0 || mCurrent >= static_cast<int>(mTabs.size())) return nullptr;
  return mTabs[mCurrent].page;
}

int Tab::indexOfPage(const Object* page) const {
  for (int index = 0; index < realTabCount(); ++index) {
    if (mTabs[index].page == page) return index;
  }
  return -1;
}

void Tab::setTabEnabled(int index, bool enabled) {
  if (index < 0 || index >= static_cast<int>(mTabs.size())) return;
  mTabs[index].enabled = enabled;
  update();
}

bool Tab::isTabEnabled(int index) const {
  return index >= 0 && index < static_cast<int>(mTabs.size()) && mTabs[index].enabled;
}

void Tab::layoutTabs() {
  mTotalWidth = 0;
  for (const Record& record : mTabs) mTotalWidth += record.tabWidth;
  // Indexes may have shifted, so the hover is dropped; until the next mouse move a press acts on
  // no tab.
  mHover = -1;
  resize(mWidth, mHeight);
}

std::vector<std::string> Tab::getTitles() const {
  std::vector<std::string> titles;
  for (const Record& record : mTabs) titles.push_back(record.title);
  return titles;
}

int Tab::rowStart() const {
  if (mAlignment == 0) return 0;
  if (mAlignment == 1) return (mWidth - mTotalWidth) / 2;
  // A row wider than the bar starts at a negative x: a width of 300 with 400 of tabs gives -100
  // here and -50 when centred.
  return mWidth - mTotalWidth;
}

int Tab::getTabX(int index) const {
  int x = rowStart();
  for (int i = 0; i < index && i < static_cast<int>(mTabs.size()); ++i) x += mTabs[i].tabWidth;
  return x;
}

int Tab::getTabWidth(int index) const { return mTabs.at(index).tabWidth; }

// Only the current page is shown; it fills the area below the row, inside
// the page frame.
void Tab::setSize(int width, int height) {
  Control::setSize(width, height);
  int number = 0;
  for (const Record& record : mTabs) {
    if (!record.page) continue;
    const bool current = number++ == mCurrent;
    record.page->setVisible(current);
    if (!current) continue;
    record.page->setPosition(2, mHeaderHeight + 2, false);
    // Leaves 2 pixels on each side: a 200 by 124 bar with a 24 pixel header gives a 196 by 96 page
    // at (2, 26).
    record.page->resize(mWidth - 4, mHeight - mHeaderHeight - 4);
  }
}

// The close mark's left (normal) half, 4 pixels into the tab and centred in
// the row; edges included.
bool Tab::onCloseMark(const Record& record, int tabX, int x, int y) const {
  if (!mHasCloseButtons || !record.page || !mCloseImage || !mCloseImage->isValid()) return false;
  const int width = mCloseImage->getWidth();
  const int height = mCloseImage->getHeight();
  return x >= tabX + kCloseInset && x <= tabX + kCloseInset + width / 2 && y >= (mHeaderHeight - height) / 2 &&
         y <= (height + mHeaderHeight) / 2;
}

void Tab::mouseMoveEvent(MouseEvent& event) {
  Control::mouseMoveEvent(event);
  const int oldHover = mHover;
  mHover = -1;
  mHoverOnClose = false;
  const int x = event.getX() - getX(true);
  const int y = event.getY() - getY(true);
  if (x >= 0 && x <= mWidth && y >= 0 && y <= std::min(mHeaderHeight, mHeight)) {
    int start = rowStart();
    for (int index = 0; index < static_cast<int>(mTabs.size()); ++index) {
      const Record& record = mTabs[index];
      // The first tab whose right edge reaches x wins, so a shared edge belongs to the left one:
      // with tabs 80 and 90 wide starting at 0, x 80 hits the first and 81 the second.
      if (start + record.tabWidth >= x) {
        mHover = index;
        mHoverOnClose = onCloseMark(record, start, x, y);
        break;
      }
      start += record.tabWidth;
    }
  }
  if (mHover != oldHover) update();
}

void Tab::mousePressEvent(MouseEvent& event) {
  Control::mousePressEvent(event);
  choose(event);
}

void Tab::mouseDoubleClickEvent(MouseEvent& event) {
  Control::mouseDoubleClickEvent(event);
  choose(event);
}

// Acts on the tab under the pointer as the last move found it. A disabled
// tab is not chosen, the "+" tab included, but its close mark still works.
void Tab::choose(MouseEvent& event) {
  if (!isOnObject(this, event.getX(), event.getY())) return;
  event.addParticipant(this);
  event.accept();
  if (mHover >= 0 && mHover < static_cast<int>(mTabs.size())) {
    Record& record = mTabs[mHover];
    if (mHoverOnClose) {
      mCloseRequested(record.page);
    } else if (record.enabled && record.page) {
      mCurrent = mHover;
      // mCurrent is set first so that slots asking for the current page get the new one. A slot
      // may also change mTabs and invalidate record, so it must not be read after an emission.
      mCurrentChanged(record.page);
      setSize(mWidth, mHeight);
    } else if (record.enabled) {
      mAddRequested();
    }
  }
  update();
}

void Tab::drawEvent() {
  if (!mTabImage || !mTabImage->isValid()) return;
  const int imageHeight = mTabImage->getHeight();
  // Drawn before the tabs, which are 2 pixels taller than the header and so cover the frame's top
  // edge.
  mTabImage->drawNinePatch(0, mHeaderHeight, mWidth, mHeight - mHeaderHeight, 0, mHeaderHeight + 2,
                           mTabImage->getWidth(), imageHeight - mHeaderHeight - 2, 4, 4, 4, 4);
  int x = rowStart();
  for (int index = 0; index < static_cast<int>(mTabs.size()); ++index) {
    drawTab(index, x);
    x += mTabs[index].tabWidth;
  }
}

// Tabs after the first leave out their frame's left column, so that
// neighbours share one edge.
void Tab::drawTab(int index, int x) {
  const Record& record = mTabs[index];
  const bool current = index == mCurrent;
  const int shared = index > 0 ? 1 : 0;
  // The first tab takes 10 source columns from 0, or from 10 when current; later ones take 9, from
  // 1 or 11, with a left border of 1 instead of 2.
  mTabImage->drawNinePatch(x, 0, record.tabWidth, mHeaderHeight + 2, shared + (current ? kCurrentFrameX : 0), 0,
                           kFrameColumns - shared, mHeaderHeight + 2, 2 - shared, 2, 2, 2);
  if (mFont && !record.title.empty()) {
    const int grey = current ? 215 : record.enabled ? 145 : 80;
    mFont->drawText(x + (record.tabWidth - record.textWidth) / 2, (mHeaderHeight - mFont->getSize()) / 2,
                    record.title, grey, grey, grey);
  }
  if (index != mHover || !mHasCloseButtons || !record.page || !mCloseImage || !mCloseImage->isValid()) return;
  sefra::scoped_attrib guard(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  sefra::draw::enableAlphaBlending();
  sefra::draw::color(1.0f, 1.0f, 1.0f, current ? 1.0f : 0.5f);
  const int half = mCloseImage->getWidth() / 2;
  const int height = mCloseImage->getHeight();
  mCloseImage->drawPartAt(x + kCloseInset, (mHeaderHeight - height) / 2, mHoverOnClose ? half : 0, 0, half, height);
}

}  // namespace Gui
