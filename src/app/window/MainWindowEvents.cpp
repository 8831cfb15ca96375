// The main window's answers to its own events: a new size, the view toggles
// of the menu, the input events and the window's own keys, its background
// and the close request.
#include <filesystem>

#include "app/dialogs/DiscardChangesDialog.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowLayout.h"
#include "base/ErrorValue.h"
#include "gui/Application.h"
#include "gui/ApplicationWindows.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyEvent.h"
#include "gui/MenuBar.h"
#include "gui/MouseEvent.h"
#include "gui/Settings.h"
#include "sefra/Draw.h"

namespace LMR {

namespace {

constexpr double kLookEditorHintSeconds = 12.0;
constexpr float kBackgroundGrey = 80.0f / 255.0f;

}  // namespace

// Before initGui made the panels the layout moves, the window only takes
// the size.
void MainWindow::setSize(int width, int height) {
  if (mLayout) {
    mLayout->layoutChildren(width, height);
  } else {
    Gui::Object::setSize(width, height);
  }
}

bool MainWindow::isFullScreen() const { return getFullScreenMode() != 0; }

int MainWindow::getFullScreenMode() const { return mLayout ? mLayout->getFullScreenMode() : 0; }

Gui::Splitter* MainWindow::getSplitter() const { return mSplitter.get(); }

void MainWindow::showLookEditorHintOnFirstStart() {
  if (std::filesystem::exists(getApplication()->getSettings()->getFilePath())) return;
  mViewerMessages->show(mViewer.get(), kLookEditorHint, kLookEditorHintSeconds);
}

// A clip with a burned-in look still shows the panel, with editing off, and
// says why.
void MainWindow::toggleLookEditor() {
  if (!mClipState->isClipLookEditable() && !mLookPanel->isVisible()) {
    mViewerMessages->show(mViewer.get(), "Clip has burned in look. Look modifications are not allowed.",
                          ViewerMessages::kNoticeSeconds);
  }
  mLookPanel->setVisible(!mLookPanel->isVisible());
  if (mLookPanel->isVisible()) prepareDragMemory();
  mMainMenu->setLookEditorShown(mLookPanel->isVisible());
  if (mLookPanel->isVisible()) hideMetaDataPanel();
  // The browser column may have to make room for the panel, or may take it
  // back.
  setSize(mWidth, mHeight);
  mViewerToolbar->setLookEditorShown(mLookPanel->isVisible());
  update();
}

// The look editor's wheels and sliders redraw much of the window on every
// move of a drag: its first move would fault in the memory those frames
// grow into.
void MainWindow::prepareDragMemory() {
  if (auto* windows = dynamic_cast<Gui::ApplicationWindows*>(getApplication())) windows->prepareDrawingMemory();
}

void MainWindow::toggleFullScreen() { mLayout->toggleFullScreen(); }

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
  const bool menuTook = passToHiddenMenu(event);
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
  if (getFullScreenMode() == 2 && !menuTook && !(!key.special && key.text[0] == 'a')) {
    showingErrors([&] {
      mPlayerToolbar->keyPressEvent(event);
      mViewerToolbar->keyPressEvent(event);
    });
  }
}

// The full-screen modes hide the menu bar, and with it the title's unsaved
// mark: its shortcuts stay in force there, or a save would silently not
// happen. As in the normal layout, an open dialog or field keeps them off.
bool MainWindow::passToHiddenMenu(Gui::KeyEvent& event) {
  Gui::MenuBar* bar = mMainMenu ? mMainMenu->getMenuBar() : nullptr;
  if (!bar || bar->isVisible() || hasGrab() || event.isAccepted()) return false;
  showingErrors([&] { bar->keyPressEvent(event); });
  return event.isAccepted();
}

bool MainWindow::isLivePart(const Gui::Object* child) const { return child == mViewer.get(); }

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
  DiscardChangesDialog& dialog = mLookCommands->newDiscardDialog(true);
  // The dialog is the window's and goes before it.
  dialog.saveClicked.connect([this] { mLookCommands->saveAndClose(); });
  dialog.dontSaveClicked.connect([this] { confirmClose(); });
  dialog.cancelClicked.connect([this] { cancelDiscard(); });
  dialog.centerInWindow();
}

void MainWindow::confirmClose() {
  mCloseConfirmed = true;
  close();
}

// A declined question leaves the look as it was; the mark follows it. When
// it was the close question, the window stays open and a later close
// request asks again.
void MainWindow::cancelDiscard() {
  mLookModel->compareWithSavedLook();
  setMenusEnabled(true);
  if (mCloseDeclined) mCloseDeclined();
}

}  // namespace LMR
