// Where the panels of the main window sit in each full-screen mode, the
// window's own keys, its background and the close request.
#include <algorithm>
#include <filesystem>

#include "app/DiscardChangesDialog.h"
#include "app/FileSystem.h"
#include "app/LookFileSystem.h"
#include "app/LookModel.h"
#include "app/LookPanel.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/MetaDataPanel.h"
#include "app/PlaybackThread.h"
#include "app/PlayerToolbar.h"
#include "app/Viewer.h"
#include "app/ViewerInfoOverlay.h"
#include "app/ViewerToolbar.h"
#include "app/WindowHeader.h"
#include "base/ErrorValue.h"
#include "gui/Application.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyEvent.h"
#include "gui/MenuBar.h"
#include "gui/MouseEvent.h"
#include "gui/Settings.h"
#include "gui/Splitter.h"
#include "sefra/Draw.h"

namespace LMR {

namespace {

constexpr int kBrowserMargin = 2;
constexpr double kLookEditorHintSeconds = 12.0;
constexpr int kLeftColumnMinimum = 520;
constexpr int kSplitterLeftLimit = 300;
constexpr int kSplitterRightRoom = 850;
// The splitter draws no image of its own, so the layout gives it its width;
// without one it could not be grabbed.
constexpr int kSplitterWidth = 2;
constexpr int kOverlayInset = 20;
constexpr int kMenuBarHeight = 20;
constexpr float kBackgroundGrey = 80.0f / 255.0f;

}  // namespace

void MainWindow::setSize(int width, int height) { layoutChildren(width, height); }

void MainWindow::layoutChildren(int width, int height) {
  Gui::Object::setSize(width, height);
  // Nothing to place before the last of the panels the layout moves exists.
  if (!mPlayerToolbar) return;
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
void MainWindow::placeLookPanel() {
  if (mLookPanel && mLookPanel->isVisible()) placeOverViewerBottom(*mLookPanel);
  MetaDataPanel* metaData = getMetaDataPanel();
  if (metaData && metaData->isVisible()) placeOverViewerBottom(*metaData);
}

// Centred over the viewer and flush with its bottom edge, never left of or
// above the window's corner.
void MainWindow::placeOverViewerBottom(Gui::Object& panel) {
  const int x = mViewer->getX(false) + (mViewer->getWidth() - panel.getWidth()) / 2;
  const int y = mViewer->getY(false) + mViewer->getHeight() - panel.getHeight();
  panel.setPosition(std::max(x, 0), std::max(y, 0), false);
}

// A clip with a burned-in look still shows the panel, with editing off, and
// says why.
void MainWindow::showLookEditorHintOnFirstStart() {
  if (std::filesystem::exists(getApplication()->getSettings()->getFilePath())) return;
  showOverlayMessage(mViewer.get(), kLookEditorHint, kLookEditorHintSeconds);
}

void MainWindow::toggleLookEditor() {
  if (!isClipLookEditable() && !mLookPanel->isVisible()) {
    showOverlayMessage(mViewer.get(), "Clip has burned in look. Look modifications are not allowed.", 3.0);
  }
  mLookPanel->setVisible(!mLookPanel->isVisible());
  mMainMenu->setLookEditorShown(mLookPanel->isVisible());
  if (mLookPanel->isVisible()) hideMetaDataPanel();
  placeLookPanel();
  mViewerToolbar->updatePanelButtons();
  update();
}

// Under the menu bar the window header across the window; below it the
// browser column on the left (as wide as the user dragged it, or a fifth of
// the window but at least 520), the splitter, then the viewer between its
// two toolbars. Only a drag fixes the column: the splitter's own place, set
// by every layout, would otherwise freeze the first width for good.
void MainWindow::layoutNormal(int width, int height) {
  int top = 0;
  if (mMainMenu && mMainMenu->hasMenuBar()) {
    Gui::MenuBar* bar = mMainMenu->getMenuBar();
    bar->setPosition(0, 0, false);
    bar->resize(width, kMenuBarHeight);
    bar->setVisible(true);
    top = kMenuBarHeight;
  }
  mWindowHeader->setPosition(0, top, false);
  mWindowHeader->resize(width, mWindowHeader->getHeight());
  mWindowHeader->setVisible(true);
  top += mWindowHeader->getHeight();
  const int column = mDraggedSplitterX > 0 ? mDraggedSplitterX - kBrowserMargin
                                           : std::max(kLeftColumnMinimum, width / 5);
  const int browserHeight = (height - top - kBrowserMargin) / 2;
  FileSystem* browser = getFileSystem();
  browser->setPosition(kBrowserMargin, top, false);
  browser->resize(column, browserHeight);
  browser->setVisible(true);
  if (getLookFileSystem())
    placeLookLibrary(kBrowserMargin, top + browserHeight + kBrowserMargin, column, browserHeight);
  mSplitter->setPosition(column + kBrowserMargin, top, false);
  mSplitter->resize(kSplitterWidth, 2 * browserHeight);
  mSplitter->setVisible(true);
  const int left = column + kBrowserMargin + mSplitter->getWidth();
  mViewerToolbar->setPosition(left, top, false);
  mViewerToolbar->resize(width - left, mViewerToolbar->getHeight());
  mViewerToolbar->setVisible(true);
  const int viewerTop = top + mViewerToolbar->getHeight();
  mViewer->setPosition(left, viewerTop, false);
  mViewer->resize(mViewerToolbar->getWidth(), height - mPlayerToolbar->getHeight() - viewerTop - kBrowserMargin);
  mViewer->setVisible(true);
  mPlayerToolbar->setPosition(left, height - mPlayerToolbar->getHeight(), false);
  mPlayerToolbar->resize(width - left, mPlayerToolbar->getHeight());
  mPlayerToolbar->setVisible(true);
}

void MainWindow::hideBrowserColumn() {
  if (mMainMenu && mMainMenu->hasMenuBar()) mMainMenu->getMenuBar()->setVisible(false);
  mWindowHeader->setVisible(false);
  getFileSystem()->setVisible(false);
  if (LookFileSystem* library = getLookFileSystem()) library->setVisible(false);
  mSplitter->setVisible(false);
}

// The viewer toolbar on top, the player toolbar at the bottom.
void MainWindow::layoutViewerWithToolbars(int width, int height) {
  hideBrowserColumn();
  mViewerToolbar->setPosition(0, 0, false);
  mViewerToolbar->resize(width, mViewerToolbar->getHeight());
  mViewerToolbar->setVisible(true);
  mViewer->setPosition(0, mViewerToolbar->getHeight(), false);
  mViewer->resize(width, height - mViewerToolbar->getHeight() - mPlayerToolbar->getHeight());
  mViewer->setVisible(true);
  mPlayerToolbar->setPosition(0, mViewerToolbar->getHeight() + mViewer->getHeight(), false);
  mPlayerToolbar->resize(width, mPlayerToolbar->getHeight());
  mPlayerToolbar->setVisible(true);
}

void MainWindow::layoutViewerOnly(int width, int height) {
  hideBrowserColumn();
  mViewerToolbar->setVisible(false);
  mPlayerToolbar->setVisible(false);
  mViewer->setPosition(0, 0, false);
  mViewer->resize(width, height);
  mViewer->setVisible(true);
}

void MainWindow::placeViewerInfoOverlay() {
  if (!mViewerInfoOverlay) return;
  mViewerInfoOverlay->setPosition(mViewer->getX(false) + kOverlayInset, mViewer->getY(false) + kOverlayInset, false);
  mViewerInfoOverlay->resize(mViewer->getWidth() - kOverlayInset, mViewer->getHeight() - kOverlayInset);
}

void MainWindow::splitterMoved(Gui::Splitter& splitter, int x) {
  mDraggedSplitterX = std::max(kSplitterLeftLimit, std::min(x, getWidth() - kSplitterRightRoom));
  splitter.setPosition(mDraggedSplitterX, splitter.getY(false), false);
  layoutChildren(getWidth(), getHeight());
}

void MainWindow::toggleFullScreen() {
  mFullScreenMode = (mFullScreenMode + 1) % 3;
  const char* const itemTexts[] = {"Full screen mode 1", "Full screen mode 2", "Exit full screen mode"};
  mMainMenu->setFullScreenItemText(itemTexts[mFullScreenMode]);
  resize(getWidth(), getHeight());
  placeViewerInfoOverlay();
}

void MainWindow::toggleFrameInformation() {
  mViewerInfoOverlay->setVisible(!mViewerInfoOverlay->isVisible());
  mMainMenu->setFrameInformationShown(mViewerInfoOverlay->isVisible());
  update();
}

bool MainWindow::toggleVideoNormalization() {
  mViewer->setVideoNormalization(!mViewer->getVideoNormalization());
  return mViewer->getVideoNormalization();
}

template <class Handler>
void MainWindow::showingErrors(Handler handler) {
  try {
    handler();
  } catch (const ErrorValue& error) {
    showErrorMessage(error.message);
  }
}

void MainWindow::showErrorMessage(const std::string& text) {
  mMessageBox = std::make_unique<Gui::GuiMessageBox>(this, false);
  mMessageBox->showMessage(getApplication()->getName(), text, "", nullptr, "Ok");
}

void MainWindow::mousePressEvent(Gui::MouseEvent& event) {
  showingErrors([&] { Gui::WindowWindows::mousePressEvent(event); });
}

void MainWindow::mouseMoveEvent(Gui::MouseEvent& event) {
  showingErrors([&] { Gui::WindowWindows::mouseMoveEvent(event); });
}

void MainWindow::mouseReleaseEvent(Gui::MouseEvent& event) {
  showingErrors([&] { Gui::WindowWindows::mouseReleaseEvent(event); });
}

void MainWindow::mouseWheelEvent(Gui::MouseEvent& event) {
  showingErrors([&] { Gui::WindowWindows::mouseWheelEvent(event); });
}

void MainWindow::keyPressEvent(Gui::KeyEvent& event) {
  showingErrors([&] { Gui::WindowWindows::keyPressEvent(event); });
  const Gui::KeyRecord key = event.getKey();
  // Like Tab, the window's own keys stay off while a dialog or a field has
  // the input: an 'a' typed into a name is not a picker command.
  const bool windowKey = event.getModifiers() == 0 && !hasGrab();
  if (windowKey && !key.special && key.text[0] == 'a') {
    cyclePixelPickerArea();
    mViewer->update();
  }
  if (windowKey && key.code == Gui::Key::Tab) {
    toggleFullScreen();
    return;
  }
  // Hidden toolbars get no keys from the object tree, but their shortcuts
  // stay in force.
  if (mFullScreenMode == 2 && !(!key.special && key.text[0] == 'a')) {
    showingErrors([&] {
      mPlayerToolbar->keyPressEvent(event);
      mViewerToolbar->keyPressEvent(event);
    });
  }
}

void MainWindow::drawEvent() { sefra::draw::clear(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey, 1.0f); }

// A failure to write the settings is reported by the store and does not keep
// the window open.
bool MainWindow::canClose() {
  if (!mCloseConfirmed && mLookModel && mLookModel->isModified()) {
    askBeforeClosing();
    return false;
  }
  Gui::Settings* settings = getApplication()->getSettings();
  const Gui::Xy<int> position = getPosition();
  settings->setInt("MainWindow.x", position.x);
  settings->setInt("MainWindow.y", position.y);
  settings->setInt("MainWindow.width", getClientWidth());
  settings->setInt("MainWindow.height", getClientHeight());
  settings->save();
  return Gui::WindowWindows::canClose();
}

// A still of unknown origin gets the reminder that looks assume the camera's
// log encoding. The new dialog replaces (and deletes) the previous one.
void MainWindow::askBeforeClosing() {
  DiscardChangesDialog& dialog = newDiscardDialog(true);
  // The dialog is the window's and goes before it.
  dialog.saveClicked.connect([this] { saveAndClose(); });
  dialog.dontSaveClicked.connect([this] { confirmClose(); });
  dialog.cancelClicked.connect([this] { cancelDiscard(); });
  dialog.centerInWindow();
}

void MainWindow::confirmClose() {
  mCloseConfirmed = true;
  close();
}

void MainWindow::cancelDiscard() {
  mLookModel->setModified(true);
  setMenusEnabled(true);
}

}  // namespace LMR
