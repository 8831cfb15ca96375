/*
 * Runs a modal choice of files or folders: it lists one folder, copies the selection into the name
 * field and turns the user's pick into a list of paths. Buttons and keys lead to choose(),
 * cancel() or closeBasket(), and a choice that ends the dialog goes through finish(), which stores
 * the result, hides the dialog and calls mClosed. openFolder() and relist() rebuild the list when
 * the folder or the file type changes. mFolder and the entries keep raw file names while the
 * fields show readable ones; mNameFromSelection tells which of the two counts.
 */
#include "gui/FileChooser.h"

#include <sys/stat.h>

#include "gui/Button.h"
#include "gui/Dropdown.h"
#include "gui/FileChooserItem.h"
#include "gui/FileTextField.h"
#include "gui/FolderListing.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/List.h"
#include "gui/MouseEvent.h"
#include "gui/Window.h"

namespace Gui {

namespace {

constexpr int kWidth = 680;
constexpr int kHeight = 520;
constexpr int kMargin = 20;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 80;
constexpr int kAddButtonWidth = 150;
constexpr int kTypesWidth = 200;
constexpr int kNameLeft = 100;
constexpr int kGap = 3;
constexpr uint32_t kErrorColor = 0xFF7060FF;
constexpr auto kDoubleClickTime = std::chrono::milliseconds(350);
constexpr int kDoubleClickDistance = 2;

// stat follows symbolic links, so a link whose target is gone counts as missing, as does a path
// that cannot be examined.
bool exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

Button* makeButton(Object* parent, const std::string& text) {
  auto* button = new Button(parent);
  button->setText(text);
  button->adjustSize();
  return button;
}

// Used when the request has no title; both basket variants fall to the default branch and get
// "Open".
std::string defaultTitle(FileDialog::Variant variant) {
  switch (variant) {
    case FileDialog::Variant::Folder:
      return "Select Folder";
    case FileDialog::Variant::Save:
      return "Save As";
    default:
      return "Open";
  }
}

}  // namespace

// Members are initialized in the order the class declares them, so mSettings is ready when the OK
// button takes its label. Rows, preselection and proposed name are set before the signals are
// connected, so that filling them in does not call the handlers below. openFolder() comes last
// because listing needs the widgets, the chosen row and the handlers.
FileChooser::FileChooser(Window* window, const Request& request)
    : Dialog(window),
      mRequest(request),
      mSettings(FileDialog::settingsFor(request.variant)),
      mSelf(std::make_shared<FileChooser*>(this)),
      mUpButton(makeButton(this, "Up")),
      mPathField(new FileTextField(this)),
      mErrorLabel(new Label(this)),
      mList(new List(this, -1)),
      mNameLabel(new Label(this)),
      mNameField(new FileTextField(this)),
      mTypes(new Dropdown(this, -1)),
      mOkButton(makeButton(this, mSettings.okLabel)),
      mCancelButton(makeButton(this, "Cancel")) {
  mName = "File Chooser";
  setTitle(request.title.empty() ? defaultTitle(request.variant) : request.title);
  mErrorLabel->setTextColor(kErrorColor);
  mNameLabel->setText(mSettings.pickFolders ? "Folder:" : "File name:");
  mNameLabel->adjustSize();
  mList->setMultiSelection(mSettings.multiSelection);
  mList->setDragEnabled(false);
  if (mSettings.addButton) mAddButton = makeButton(this, FileDialog::addButtonLabel(0, false));
  if (mSettings.closeButton) mCloseButton = makeButton(this, "Close");
  for (const FileDialog::FilterRow& row : request.rows) mTypes->addItem(row.name);
  mTypes->setVisible(!request.rows.empty());
  if (!request.rows.empty()) {
    // kPreselectedRow counts from 1 and the list from 0. With three rows min(2, 3) - 1 gives index
    // 1; with a single row min(2, 1) - 1 gives 0, so the index stays in range.
    const int preselected = std::min<int>(FileDialog::kPreselectedRow, static_cast<int>(request.rows.size())) - 1;
    mTypes->setCurrentIndex(preselected, true);
  }
  if (mSettings.proposeFileName) setName(request.fileName);

  mUpButton->clicked.connect([this](Control&) { goUp(); });
  mOkButton->clicked.connect([this](Control&) { choose(); });
  mCancelButton->clicked.connect([this](Control&) { cancel(); });
  if (mAddButton) mAddButton->clicked.connect([this](Control&) { addSelection(); });
  if (mCloseButton) mCloseButton->clicked.connect([this](Control&) { closeBasket(); });
  mTypes->mSelectionChanged.connect([this](Control&, int, const std::string&) { relist(); });
  mList->mSelectionChanged.connect([this](const std::vector<TreeItem*>&) { onSelectionChanged(); });
  // Only typing unlinks the name from the selected entry; text put in by setName() raises
  // mSettingName and is ignored here.
  mNameField->mTextChanged.connect([this](TextField&) {
    if (!mSettingName) mNameFromSelection = false;
  });

  // layout() computes positions from mWidth and mHeight, so the size has to be set first.
  resize(kWidth, kHeight);
  layout();
  mVisible = false;
  openFolder(request.folder);
}

// Clearing the shared pointer tells posted activations that the chooser is gone. The children are
// then deleted in reverse order of creation; deleting the add or close button is harmless where
// the variant left it null.
FileChooser::~FileChooser() {
  *mSelf = nullptr;
  getWindow()->removeGrab(this);
  delete mCloseButton;
  delete mAddButton;
  delete mCancelButton;
  delete mOkButton;
  delete mTypes;
  delete mNameField;
  delete mNameLabel;
  delete mList;
  delete mErrorLabel;
  delete mPathField;
  delete mUpButton;
}

void FileChooser::layout() {
  const int titleBar = getTitleBarHeight();
  const int inner = mWidth - 2 * kMargin;
  mUpButton->setPosition(kMargin, titleBar + 12, false);
  mUpButton->resize(40, kRowHeight);
  mPathField->setPosition(kMargin + 46, titleBar + 12, false);
  mPathField->resize(inner - 46, kRowHeight);
  mErrorLabel->setPosition(kMargin, titleBar + 40, false);
  mErrorLabel->resize(inner, 18);
  const int listTop = titleBar + 62;
  // The 96 pixels under the list hold the name row and the buttons. At height 520 the list ends at
  // 424, the name row covers 436 to 460 and the buttons start at 480, whatever the title bar's
  // height.
  const int listHeight = mHeight - listTop - 96;
  mList->setPosition(kMargin, listTop, false);
  mList->resize(inner, listHeight);
  const int nameY = listTop + listHeight + 12;
  mNameLabel->setPosition(kMargin, nameY + (kRowHeight - mNameLabel->getHeight()) / 2, false);
  mNameField->setPosition(kNameLeft, nameY, false);
  // At width 680 this gives 350, so the field runs from 100 to 450 and leaves 10 pixels before the
  // type list at 460.
  mNameField->resize(mWidth - kNameLeft - kMargin - kTypesWidth - 10, kRowHeight);
  mTypes->setPosition(mWidth - kMargin - kTypesWidth, nameY, false);
  mTypes->resize(kTypesWidth, kRowHeight);
  const int buttonY = mHeight - 40;
  int right = mWidth - kMargin;
  // Buttons are placed from the right edge leftwards, so Cancel is rightmost. At width 680 it
  // starts at 580, and the next button must end at 577 to leave the gap. Absent buttons take no
  // space.
  for (Button* button : {mCancelButton, mCloseButton, mOkButton, mAddButton}) {
    if (!button) continue;
    const int width = button == mAddButton ? kAddButtonWidth : kButtonWidth;
    button->resize(width, kRowHeight);
    right -= width;
    button->setPosition(right, buttonY, false);
    right -= kGap;
  }
}

void FileChooser::open() {
  centerInWindow();
  Dialog::setVisible(true);
  mNameField->editAll();
}

std::string FileChooser::getError() const { return mErrorLabel->getText(); }

void FileChooser::showError(const std::string& text) {
  mErrorLabel->setText(text);
  update();
}

// The flag is raised around setText() so that the text handler does not take this change for
// typing.
void FileChooser::setName(const std::string& text) {
  mSettingName = true;
  mNameField->setText(text);
  mSettingName = false;
}

// Gives an empty pattern when no row is selected or the request brought no rows.
std::string FileChooser::currentPattern() const {
  const int row = mTypes->getCurrentIndex();
  if (row < 0 || row >= static_cast<int>(mRequest.rows.size())) return std::string();
  return mRequest.rows[static_cast<size_t>(row)].pattern;
}

// mFolder keeps the raw path because the field's text may have '?' in place of some bytes and
// could not be used to find the folder again.
void FileChooser::openFolder(const std::string& folder) {
  mFolder = folder;
  mPathField->setText(FileDialog::displayName(folder));
  relist();
}

void FileChooser::goUp() { openFolder(FileDialog::parentFolder(mFolder)); }

void FileChooser::relist() {
  FolderListing listing;
  const std::string error = listing.read(mFolder, currentPattern(), mSettings.pickFolders);
  // Done on each listing, so a message left by an earlier action is replaced too.
  showError(FileDialog::displayName(error));
  mList->clear();
  mList->beginUpdate();
  // The posted work holds only a weak pointer, so it neither keeps the chooser's marker alive nor
  // touches a deleted chooser. Name and folder flag are captured by value because the item may be
  // gone by the time the work runs.
  std::weak_ptr<FileChooser*> self = mSelf;
  Window* window = getWindow();
  for (const FolderListing::Entry& entry : listing.getEntries()) {
    auto* item = new FileChooserItem(mList, entry.name, entry.folder);
    // Opening replaces the list, so it waits until the click is handled.
    item->mActivated = [window, self, name = entry.name, folder = entry.folder](FileChooserItem&) {
      window->postToGuiThread([self, name, folder] {
        if (auto chooser = self.lock(); chooser && *chooser) (*chooser)->onActivated(name, folder);
      });
    };
    mList->addListItem(item);
  }
  mList->endUpdate();
  // The entry that filled the name field is no longer listed, so from here the field's own text
  // counts. The call after it brings the button labels in line with the new list.
  mNameFromSelection = false;
  onSelectionChanged();
  update();
}

std::vector<FileChooserItem*> FileChooser::selectedEntries() const {
  std::vector<FileChooserItem*> entries;
  for (TreeItem* item : mList->getSelection()) {
    if (auto* entry = dynamic_cast<FileChooserItem*>(item)) entries.push_back(entry);
  }
  return entries;
}

void FileChooser::onSelectionChanged() {
  const std::vector<FileChooserItem*> selected = selectedEntries();
  const bool oneFolder = selected.size() == 1 && selected.front()->isFolder();
  if (mAddButton) {
    mAddButton->setText(FileDialog::addButtonLabel(selected.size(), oneFolder));
  }
  if (mRequest.variant == FileDialog::Variant::BasketFiles) mOkButton->setText(oneFolder ? "Open" : "Add");
  // A cleared selection leaves the name field as it is, and so does any selection in the variants
  // that take several entries.
  if (selected.size() != 1 || mSettings.multiSelection) return;
  // Selecting a folder names it only where folders are chosen.
  if (selected.front()->isFolder() && !mSettings.pickFolders) return;
  setName(FileDialog::displayName(selected.front()->getName()));
  // Set after setName(), so that chosenName() returns the entry's raw name. A name with a tab in
  // it shows as "a?b", and that text would not lead back to the file.
  mNameFromSelection = true;
}

void FileChooser::onActivated(const std::string& name, bool folder) {
  // Activations arrive through the window's queue and may run after the dialog has ended.
  if (mFinished) return;
  if (folder) {
    openFolder(FileDialog::joinPath(mFolder, name));
    return;
  }
  choose();
}

void FileChooser::onPathEntered() {
  const std::string path = mPathField->getText();
  if (isFolder(path)) {
    openFolder(path);
  } else {
    showError("No such folder: " + FileDialog::displayName(path));
  }
}

std::string FileChooser::chosenName(const std::vector<FileChooserItem*>& selected) const {
  if (mNameFromSelection && selected.size() == 1) return selected.front()->getName();
  return mNameField->getText();
}

void FileChooser::choose() {
  if (mFinished) return;
  const std::vector<FileChooserItem*> selected = selectedEntries();
  switch (mRequest.variant) {
    case FileDialog::Variant::Open:
      chooseOpen(selected);
      break;
    case FileDialog::Variant::Folder:
      chooseFolder(selected);
      break;
    case FileDialog::Variant::Save:
      chooseSave(selected);
      break;
    case FileDialog::Variant::BasketPicker:
      addSelection();
      finish(mResult);
      break;
    case FileDialog::Variant::BasketFiles:
      chooseBasketFiles(selected);
      break;
  }
}

// Folders are entered instead of returned, whether typed or selected. A name starting with '/' is
// taken as a full path, others are relative to the listed folder; only an existing path ends the
// dialog.
void FileChooser::chooseOpen(const std::vector<FileChooserItem*>& selected) {
  const std::string name = chosenName(selected);
  if (name.empty()) {
    if (selected.size() == 1 && selected.front()->isFolder()) {
      openFolder(FileDialog::joinPath(mFolder, selected.front()->getName()));
    }
    return;
  }
  const std::string path = name.front() == '/' ? name : FileDialog::joinPath(mFolder, name);
  if (isFolder(path)) {
    openFolder(path);
  } else if (exists(path)) {
    finish({path});
  } else {
    showError("File not found: " + FileDialog::displayName(name));
  }
}

// An empty name answers with the listed folder itself, so the user can walk into a folder and
// confirm it without selecting anything.
void FileChooser::chooseFolder(const std::vector<FileChooserItem*>& selected) {
  const std::string name = chosenName(selected);
  if (name.empty()) {
    finish({mFolder});
    return;
  }
  const std::string path = name.front() == '/' ? name : FileDialog::joinPath(mFolder, name);
  if (isFolder(path)) {
    finish({path});
  } else {
    showError("Folder not found: " + FileDialog::displayName(name));
  }
}

void FileChooser::chooseSave(const std::vector<FileChooserItem*>& selected) {
  std::string name = chosenName(selected);
  if (name.empty()) return;
  const std::string typed = name.front() == '/' ? name : FileDialog::joinPath(mFolder, name);
  if (isFolder(typed)) {
    openFolder(typed);
    return;
  }
  // The extension is settled before the existence check, so that the question is about the file
  // that will be written. With the row "*.cube", "grade" is checked and returned as "grade.cube".
  const std::string extension = FileDialog::extensionToAppend(name, currentPattern(), mRequest.defaultExtension);
  const std::string path = extension.empty() ? typed : typed + "." + extension;
  if (exists(path)) {
    confirmOverwrite(path);
  } else {
    finish({path});
  }
}

void FileChooser::confirmOverwrite(const std::string& path) {
  mPendingSave = path;
  // The box is built once and its handler connected once. The handler reads mPendingSave when
  // clicked, so a later question for another path answers with that path.
  if (!mQuestion) {
    mQuestion = std::make_unique<GuiMessageBox>(getWindow(), false);
    mQuestion->mFirstClicked.connect([this] { finish({mPendingSave}); });
  }
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  mQuestion->showQuestion("Confirm Save As", FileDialog::displayName(name) + " already exists.",
                          "Do you want to replace it?", nullptr, true, "Yes", "No");
}

// A single selected folder is entered and leaves the collection untouched. Otherwise the
// collection becomes exactly the current selection, which is empty when nothing is selected.
void FileChooser::chooseBasketFiles(const std::vector<FileChooserItem*>& selected) {
  if (selected.size() == 1 && selected.front()->isFolder()) {
    openFolder(FileDialog::joinPath(mFolder, selected.front()->getName()));
    return;
  }
  // Each press replaces the collection; the dialog stays open.
  mResult.clear();
  for (const FileChooserItem* entry : selected) mResult.push_back(FileDialog::joinPath(mFolder, entry->getName()));
}

// Appends to what was collected before, unlike chooseBasketFiles(). With nothing selected the
// listed folder itself is added, which also happens when OK is pressed in the BasketPicker
// variant.
void FileChooser::addSelection() {
  const std::vector<FileChooserItem*> selected = selectedEntries();
  if (selected.empty()) {
    mResult.push_back(mFolder);
    return;
  }
  for (const FileChooserItem* entry : selected) mResult.push_back(FileDialog::joinPath(mFolder, entry->getName()));
}

void FileChooser::closeBasket() { finish(mResult); }

void FileChooser::cancel() {
  if (mFinished) return;
  // The basket variants hand back what they collected, however they end.
  finish(mSettings.multiSelection ? mResult : std::vector<std::string>());
}

// The result is taken by value, so finish(mResult) works on a copy that can be moved back into the
// member. mFinished is set before mClosed runs, so its listeners see a finished dialog, and a
// second call changes nothing.
void FileChooser::finish(std::vector<std::string> result) {
  if (mFinished) return;
  mResult = std::move(result);
  mFinished = true;
  if (mQuestion) mQuestion->setVisible(false);
  Dialog::setVisible(false);
  update();
  mClosed();
}

void FileChooser::accept() { choose(); }

void FileChooser::reject() { cancel(); }

void FileChooser::mousePressEvent(MouseEvent& event) {
  const auto now = event.getTime();
  const int dx = event.getX() - mLastPressPosition.x;
  const int dy = event.getY() - mLastPressPosition.y;
  // Squared distances avoid a root: a move of (2, 0) gives 4 and still counts, (2, 1) gives 5 and
  // does not. The time comparison first rules out a press stamped earlier than the last one.
  const bool doubleClick = now >= mLastPressTime && now - mLastPressTime < kDoubleClickTime &&
                           dx * dx + dy * dy <= kDoubleClickDistance * kDoubleClickDistance &&
                           event.getButton() == mLastPressButton;
  if (doubleClick) {
    // Moves the remembered position away, so that a quick third press at, say, (100, 100) starts a
    // new click instead of making another double click.
    mLastPressPosition = Xy<int>(-1, -1);
    Dialog::mouseDoubleClickEvent(event);
    return;
  }
  mLastPressTime = now;
  mLastPressPosition = event.getPosition();
  mLastPressButton = event.getButton();
  Dialog::mousePressEvent(event);
}

void FileChooser::keyPressEvent(KeyEvent& event) {
  Object::keyPressEvent(event);
  const KeyRecord key = event.getKey();
  // Tested after the event was passed on, since handling it may already have hidden the chooser.
  if (!isVisible() || !key.special) return;
  if (key.code == Key::Return) {
    event.addParticipant(this);
    // Return in the path field goes to the typed folder; elsewhere it acts like the OK button.
    if (mPathField->isEditing()) {
      onPathEntered();
    } else {
      choose();
    }
  } else if (key.code == Key::Escape) {
    event.addParticipant(this);
    cancel();
  }
}

}  // namespace Gui
