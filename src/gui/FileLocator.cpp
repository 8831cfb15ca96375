/*
 * Keeps a chosen path in step with an editable field and a browse button. Typing sets mEdited;
 * Return, Tab or the end of editing runs commitEdit, which hands the field's text to storePath,
 * while Escape puts the stored path back. The button runs browse, which asks the mPreselection
 * slots where to start, opens the window's file dialog and stores the first path chosen. Both ways
 * end in storePath, which alone emits mPathChanged. The keyboard grab is pushed when editing
 * starts and removed on commit, cancel or destruction.
 */
#include "gui/FileLocator.h"

#include <cstdio>

#include "base/LogFrontEnds.h"
#include "gui/Button.h"
#include "gui/FileTextField.h"
#include "gui/Png.h"
#include "gui/Window.h"

namespace Gui {

namespace {

constexpr int kButtonSpace = 25;
constexpr int kFrameBorder = 6;
constexpr uint32_t kHighlightColor = 0x0097F2FF;
constexpr uint32_t kTextColor = 0xFFFFFFFF;
// Normal and pressed frames.
constexpr int kBrowseSkinStates = kStateNormal | kStatePressed;

}  // namespace

FileLocator::FileLocator(Object* parent)
    : Control(parent, -1),
      mImage(getWindow()->getTextFieldImage()),
      mTextField(new FileTextField(this)),
      mButton(new Button(this)) {
  mName = "File Locator";
  mTextField->setEnabled(true);
  mTextField->setFrameVisible(false);
  mTextField->mEditingStarted.connect([this](TextField&) { onEditingStarted(); });
  mTextField->mEditingFinished.connect([this](TextField&) { commitEdit(); });
  mTextField->mEscapePressed.connect([this](TextField&) { cancelEdit(); });
  mTextField->mReturnPressed.connect([this](TextField&) { commitEdit(); });
  mTextField->mTabPressed.connect([this](TextField&, bool) { commitEdit(); });
  // Connected after the commit above: slots run in connection order, so listeners hear of the Tab
  // once the typed path is stored.
  mTextField->mTabPressed.connect([this](TextField&, bool backwards) { mTabPressed(*this, backwards); });
  mTextField->mTextChanged.connect([this](TextField&) {
    if (!mShowing) mEdited = true;
  });
  mButton->setSkin(getWindow()->getFileLocatorImage());
  mButton->setSkinStates(kBrowseSkinStates);
  mButton->adjustSize();
  mButton->clicked.connect([this](Control&) { browse(); });
}

FileLocator::~FileLocator() {
  // The window was given this pointer by pushGrab, so it is withdrawn first, even when destroyed
  // in mid-edit.
  getWindow()->removeGrab(this);
  delete mTextField;
  delete mButton;
}

TextField* FileLocator::getTextField() const { return mTextField; }

void FileLocator::showText(const std::string& text) {
  // Raised only around setText, so that a mTextChanged emitted inside it is not taken for typing.
  mShowing = true;
  mTextField->setText(text);
  mShowing = false;
  mEdited = false;
}

void FileLocator::storePath(const std::string& path) {
  // An equal path emits nothing; a new one is stored before the signal, so a slot calling getPath
  // already gets it.
  if (path == mPath) return;
  mPath = path;
  mPathChanged(*this, mPath);
}

void FileLocator::setPath(const std::string& path, const std::string& displayText) {
  mPath = path;
  showText(displayText.empty() ? path : displayText);
}

void FileLocator::setEnabled(bool enabled) {
  mEnabled = enabled;
  mTextField->setEnabled(enabled);
  mButton->setEnabled(enabled);
}

void FileLocator::setHighlighted(bool highlighted) {
  mTextField->setTextColor(highlighted ? kHighlightColor : kTextColor);
}

void FileLocator::setButtonState(bool enabled, bool visible) {
  mButton->setEnabled(enabled);
  mButton->setVisible(visible);
}

void FileLocator::startEditing() { mTextField->editAll(); }

bool FileLocator::isEditing() const { return mTextField->isEditing(); }

int FileLocator::getPreferredHeight() const { return mImage ? mImage->getHeight() : 0; }

void FileLocator::adjustSize() {
  if (mImage) resize(mImage->getWidth(), mImage->getHeight());
}

void FileLocator::setSize(int width, int height) {
  Control::setSize(width, height);
  mTextField->setPosition(0, 0, false);
  // For width 300 and a button 20 wide, the field gets 275 pixels beside a visible button and 295
  // with it hidden.
  if (mButton->isVisible()) {
    mTextField->resize(width - kButtonSpace, height);
  } else {
    mTextField->resize(mButton->getWidth() + width - kButtonSpace, height);
  }
  mButton->setPosition(width - mButton->getWidth() - 2, (height - mButton->getHeight()) / 2, false);
}

void FileLocator::drawEvent() {
  if (!mImage || !mImage->isValid()) return;
  mImage->drawNinePatch(0, 0, mWidth, mHeight, 0, 0, mImage->getWidth(), mImage->getHeight(), kFrameBorder,
                        kFrameBorder, kFrameBorder, kFrameBorder);
}

void FileLocator::dragOver(int, int, Tree*, TreeItem*) {}

void FileLocator::dropItems(int x, int y, Tree* source, std::vector<TreeItem*> items) {
  const int left = getX(true);
  const int top = getY(true);
  // The right and bottom edges are exclusive: with left 100 and width 200, x 299 is inside and 300
  // is not.
  if (x >= left && x < left + mWidth && y >= top && y < top + mHeight) mItemsDropped(*this, source, items);
}

void FileLocator::onEditingStarted() { getWindow()->pushGrab(this, kGrabKeyboard); }

void FileLocator::commitEdit() {
  getWindow()->removeGrab(this);
  mTextField->setEditing(false);
  // After setPath("/data/a.png", "a.png") an untouched field holds only "a.png"; storing that
  // would lose the folder.
  if (!mEdited) return;
  mEdited = false;
  storePath(mTextField->getText());
}

void FileLocator::cancelEdit() {
  getWindow()->removeGrab(this);
  mTextField->setEditing(false);
  showText(mPath);
}

void FileLocator::browse() {
  const std::optional<std::string> answer = mPreselection(*this, mPath);
  // Without a connected slot the current path is used; an empty string from a slot still counts as
  // an answer.
  const std::string initial = answer ? *answer : mPath;
  logDebug("preselection -> %s", initial.c_str());
  const std::vector<std::string> extensions = mFolderMode ? std::vector<std::string>() : mFilters;
  const std::vector<std::string> paths =
      getWindow()->showFileDialog("Open", false, initial, extensions, false, mFolderMode, std::string());
  if (paths.empty()) return;
  // Shown before storing, so that mPathChanged slots find the field already holding the new path.
  if (mTextField->getText() != paths.front()) showText(paths.front());
  storePath(paths.front());
}

}  // namespace Gui
