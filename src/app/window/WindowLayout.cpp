#include "app/window/WindowLayout.h"

#include <algorithm>

#include "app/browser/FileSystem.h"
#include "app/browser/LookFileSystem.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/metadata/MetaDataPanel.h"
#include "app/panel/LookPanel.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/LookLibrary.h"
#include "app/window/MainMenu.h"
#include "app/window/WindowDialogs.h"
#include "app/window/WindowHeader.h"
#include "gui/MenuBar.h"
#include "gui/Object.h"
#include "gui/Splitter.h"

namespace LMR {

namespace {

constexpr int kBrowserMargin = 2;
constexpr int kLeftColumnMinimum = 520;
constexpr int kSplitterLeftLimit = 300;
constexpr int kSplitterRightRoom = 850;
// The splitter draws no image of its own, so the layout gives it its width;
// without one it could not be grabbed.
constexpr int kSplitterWidth = 2;
constexpr int kOverlayInset = 20;
constexpr int kMenuBarHeight = 20;

}  // namespace

WindowLayout::WindowLayout(Gui::Object& window, const Parts& parts) : mWindow(window), mParts(parts) {
  mParts.splitter.mDragged.connect([this](Gui::Splitter& splitter, int x) { splitterMoved(splitter, x); });
}

WindowLayout::~WindowLayout() = default;

void WindowLayout::layoutChildren(int width, int height) {
  mWindow.Gui::Object::setSize(width, height);
  if (mFullScreenMode == 0) {
    layoutNormal(width, height);
  } else if (mFullScreenMode == 1) {
    layoutViewerWithToolbars(width, height);
  } else {
    layoutViewerOnly(width, height);
  }
  placeViewerInfoOverlay();
  placeLookPanel();
  placeToolbarDialogs(width);
}

// The look panel and the metadata panel are placed after the viewer, so
// that they follow the viewer's new place.
void WindowLayout::placeLookPanel() {
  if (mParts.lookPanel.isVisible()) placeOverViewerBottom(mParts.lookPanel);
  if (mParts.metaDataPanel.isVisible()) placeOverViewerBottom(mParts.metaDataPanel);
}

// Centred over the viewer and flush with its bottom edge, never left of or
// above the window's corner.
void WindowLayout::placeOverViewerBottom(Gui::Object& panel) {
  Viewer& viewer = mParts.viewer;
  const int x = viewer.getX(false) + (viewer.getWidth() - panel.getWidth()) / 2;
  const int y = viewer.getY(false) + viewer.getHeight() - panel.getHeight();
  panel.setPosition(std::max(x, 0), std::max(y, 0), false);
}

// Under the menu bar the window header across the window; below it the
// browser column on the left, the splitter, then the viewer between its two
// toolbars.
void WindowLayout::layoutNormal(int width, int height) {
  MainMenu& menu = mParts.menu;
  int top = 0;
  if (menu.hasMenuBar()) {
    Gui::MenuBar* bar = menu.getMenuBar();
    bar->setPosition(0, 0, false);
    bar->resize(width, kMenuBarHeight);
    bar->setVisible(true);
    top = kMenuBarHeight;
  }
  WindowHeader& header = mParts.header;
  header.setPosition(0, top, false);
  header.resize(width, header.getHeight());
  header.setVisible(true);
  top += header.getHeight();
  const int column = columnWidth(width);
  const int browserHeight = (height - top - kBrowserMargin) / 2;
  FileSystem& browser = mParts.clipBrowser;
  browser.setPosition(kBrowserMargin, top, false);
  browser.resize(column, browserHeight);
  browser.setVisible(true);
  mParts.lookLibrary.place(kBrowserMargin, top + browserHeight + kBrowserMargin, column, browserHeight);
  mParts.splitter.setPosition(column + kBrowserMargin, top, false);
  mParts.splitter.resize(kSplitterWidth, 2 * browserHeight);
  mParts.splitter.setVisible(true);
  const int left = column + kBrowserMargin + mParts.splitter.getWidth();
  ViewerToolbar& viewerToolbar = mParts.viewerToolbar;
  viewerToolbar.setPosition(left, top, false);
  viewerToolbar.resize(width - left, viewerToolbar.getHeight());
  viewerToolbar.setVisible(true);
  const int viewerTop = top + viewerToolbar.getHeight();
  PlayerToolbar& playerToolbar = mParts.playerToolbar;
  Viewer& viewer = mParts.viewer;
  viewer.setPosition(left, viewerTop, false);
  viewer.resize(viewerToolbar.getWidth(), height - playerToolbar.getHeight() - viewerTop - kBrowserMargin);
  viewer.setVisible(true);
  playerToolbar.setPosition(left, height - playerToolbar.getHeight(), false);
  playerToolbar.resize(width - left, playerToolbar.getHeight());
  playerToolbar.setVisible(true);
}

// As wide as the user dragged it, or a fifth of the window but at least
// 520. Only a drag fixes the column: the splitter's own place, set by every
// layout, would otherwise freeze the first width for good. Narrower where the
// viewer would otherwise be too narrow for its toolbar's controls or for the
// panel shown over it, which would then cover the browsers.
int WindowLayout::columnWidth(int width) const {
  const int column =
      mDraggedSplitterX > 0 ? mDraggedSplitterX - kBrowserMargin : std::max(kLeftColumnMinimum, width / 5);
  const int room = width - kBrowserMargin - kSplitterWidth - neededViewerWidth();
  return std::max(std::min(column, room), 0);
}

int WindowLayout::neededViewerWidth() const {
  int needed = mParts.viewerToolbar.getNeededWidth();
  if (mParts.lookPanel.isVisible()) needed = std::max(needed, mParts.lookPanel.getWidth());
  if (mParts.metaDataPanel.isVisible()) needed = std::max(needed, mParts.metaDataPanel.getWidth());
  return needed;
}

void WindowLayout::hideBrowserColumn() {
  MainMenu& menu = mParts.menu;
  if (menu.hasMenuBar()) menu.getMenuBar()->setVisible(false);
  mParts.header.setVisible(false);
  mParts.clipBrowser.setVisible(false);
  mParts.lookLibrary.getLookFileSystem()->setVisible(false);
  mParts.splitter.setVisible(false);
}

// The viewer toolbar on top, the player toolbar at the bottom.
void WindowLayout::layoutViewerWithToolbars(int width, int height) {
  hideBrowserColumn();
  ViewerToolbar& viewerToolbar = mParts.viewerToolbar;
  PlayerToolbar& playerToolbar = mParts.playerToolbar;
  Viewer& viewer = mParts.viewer;
  viewerToolbar.setPosition(0, 0, false);
  viewerToolbar.resize(width, viewerToolbar.getHeight());
  viewerToolbar.setVisible(true);
  viewer.setPosition(0, viewerToolbar.getHeight(), false);
  viewer.resize(width, height - viewerToolbar.getHeight() - playerToolbar.getHeight());
  viewer.setVisible(true);
  playerToolbar.setPosition(0, viewerToolbar.getHeight() + viewer.getHeight(), false);
  playerToolbar.resize(width, playerToolbar.getHeight());
  playerToolbar.setVisible(true);
}

void WindowLayout::layoutViewerOnly(int width, int height) {
  hideBrowserColumn();
  mParts.viewerToolbar.setVisible(false);
  mParts.playerToolbar.setVisible(false);
  Viewer& viewer = mParts.viewer;
  viewer.setPosition(0, 0, false);
  viewer.resize(width, height);
  viewer.setVisible(true);
}

void WindowLayout::placeViewerInfoOverlay() {
  ViewerInfoOverlay& overlay = mParts.infoOverlay;
  const Viewer& viewer = mParts.viewer;
  overlay.setPosition(viewer.getX(false) + kOverlayInset, viewer.getY(false) + kOverlayInset, false);
  overlay.resize(viewer.getWidth() - kOverlayInset, viewer.getHeight() - kOverlayInset);
}

void WindowLayout::splitterMoved(Gui::Splitter& splitter, int x) {
  mDraggedSplitterX = std::max(kSplitterLeftLimit, std::min(x, mWindow.getWidth() - kSplitterRightRoom));
  splitter.setPosition(mDraggedSplitterX, splitter.getY(false), false);
  layoutChildren(mWindow.getWidth(), mWindow.getHeight());
}

void WindowLayout::toggleFullScreen() {
  mFullScreenMode = (mFullScreenMode + 1) % 3;
  const char* const itemTexts[] = {"Full screen mode 1", "Full screen mode 2", "Exit full screen mode"};
  mParts.menu.setFullScreenItemText(itemTexts[mFullScreenMode]);
  mWindow.resize(mWindow.getWidth(), mWindow.getHeight());
  placeViewerInfoOverlay();
}

// The dialog sits centred at the top edge in the normal layout; in the two
// full-screen modes it stays where it was. Every layout re-reads the zoom,
// which a fitted viewer has just changed, and reports its warning.
void WindowLayout::placeToolbarDialogs(int width) {
  LookInformationDialog* information = mParts.dialogs.getLookInformationDialog();
  if (mFullScreenMode == 0 && information) {
    information->setPosition((width - information->getWidth()) / 2, 1, false);
  }
  mParts.viewerToolbar.updateZoomWarning();
}

}  // namespace LMR
