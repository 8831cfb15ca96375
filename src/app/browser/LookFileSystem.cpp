/*
 * Shows the user's look folder and the demo looks as a tree of rows, reports which look is chosen
 * and renames look files on disk. Clicks and keys end in the lookActivated signal; a loaded look
 * comes back through selectFile, which selects its row and, while the folder is still being
 * listed, leaves the path for a later pass. A timer posts that pass to the GUI thread: it compares
 * the rows with their files, then retries the waiting selection. A rename runs from beginRename to
 * commitRename over the shared mRename members, and cancelRename ends it early.
 */
#include "app/browser/LookFileSystem.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <list>
#include <system_error>

#include "app/browser/PreviewTileCache.h"
#include "app/look/HelperFiles.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "gui/Application.h"
#include "gui/ContextMenu.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/KovaResource.h"
#include "gui/MenuItem.h"
#include "gui/Settings.h"
#include "gui/TimerWindows.h"
#include "gui/Tree.h"
#include "gui/Window.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemScanner.h"
#include "guicomponents/TreeViewSwitcher.h"
#include "platform/ExecutablePath.h"

namespace LMR {

namespace {

constexpr const char* kLookDirectoryKey = "FileBrowser.LookDirectory";
// How often the rows look at their files.
constexpr double kFollowSeconds = 1.0;
constexpr std::uint8_t kRenameKey = Gui::Key::F1 + 1;
const char* const kInvalidNameTitle = "Invalid File Name";

// Path of the folder that lists the item, "/" and the item's text; empty
// when either is.
std::string lookPath(const GuiComponents::FileSystemItem& folderSource, const Gui::TreeItem& named) {
  const std::string folder = folderSource.getPath();
  const std::string name = named.getText();
  return folder.empty() || name.empty() ? std::string() : folder + "/" + name;
}

// Accepts the same two spellings as the scanner's filter in the constructor. Another one, such as
// "a.Kvl", does not count, so commitRename turns it into "a.Kvl.kvl".
bool hasLookExtension(const std::string& name) {
  const std::size_t dot = name.find_last_of("\\.");
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  return extension == "kvl" || extension == "KVL";
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

LookFileSystem::LookFileSystem(Gui::Object* parent)
    : GuiComponents::FileSystemPanel(parent, kLookDirectoryKey),
      mDemoFolder(new GuiComponents::FileSystemItem(this)),
      mFollowTimer(std::make_unique<Gui::TimerWindows>()),
      mAlive(std::make_shared<LookFileSystem*>(this)) {
  mDemoFolder->setType(kFolderType);
  if (Gui::KovaResource* resources = getResources()) mDemoFolder->setIcon(resources->mTreeIconHardDisk, {0, 0});
  mDemoFolder->setText("Demo Look Files");
  mDemoFolder->setPath(helperFilePath(Platform::executablePath()) + kDemoFolderName);
  registerItem(mDemoFolder, 0);
  mName = "LMR LookLibrary";
  setTitle("Look Library", 0, 0, 0);
  GuiComponents::FileSystemScanner& scanner = *getScanner();
  scanner.setShowMxfType1(false);
  scanner.setShowMxfProRes(false);
  scanner.setExtensions({".kvl", ".KVL"});
  scanner.start();
  getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::Preview);
  mConnections.emplace_back(
      itemClicked.connect([this](GuiComponents::FileSystemItem* item) { lookClickedSlot(item); }));
  mConnections.emplace_back(Notifications::Hub::instance().connect(
      [this](boost::shared_ptr<Notifications::Notification> notification) { notificationSlot(notification); }));
  mConnections.emplace_back(contextMenuRequested.connect(
      [this](const std::vector<Gui::TreeItem*>& items, int x, int y) { contextMenuSlot(items, x, y); }));
  update();
  scheduleFollowing();
}

// The order matters: first the weak pointers held by posted passes expire, then the timer goes,
// then the signals are cut, so that none of them calls back into the library while its rows are
// taken down.
LookFileSystem::~LookFileSystem() {
  mAlive.reset();
  mFollowTimer.reset();
  mConnections.clear();
  // The scanner fills rows from its own thread and the tiles withdraw their
  // requests from the window's preview thread as they go: both end here,
  // while the thread is still there.
  getScanner()->stop();
  getTree()->clear();
}

GuiComponents::ImagePreviewThread* LookFileSystem::getPreviewThread() { return mPreviewThread; }

std::string LookFileSystem::getLibraryDirectory() const { return getFirstItem()->getHomePath(); }

// A click gives up a pending rename before anything is reported. Folder rows report nothing, and a
// click on a look that leaves no row selected goes out as selectionCleared instead of
// lookActivated.
void LookFileSystem::lookClickedSlot(GuiComponents::FileSystemItem* item) {
  if (mRenamePending) cancelRename();
  if (!item || item->getType() == kFolderType) return;
  Gui::TreeItem* selected = getTree()->getLastSelectedItem();
  if (!selected) {
    selectionCleared(item);
    return;
  }
  const std::string path = lookPath(*item, *selected);
  if (!path.empty()) lookActivated(path, item);
}

void LookFileSystem::keyPressEvent(Gui::KeyEvent& event) {
  // The panel handles the key first, so the selection read below is the one it leaves behind.
  GuiComponents::FileSystemPanel::keyPressEvent(event);
  auto* selected = dynamic_cast<GuiComponents::FileSystemItem*>(getTree()->getLastSelectedItem());
  if (!event.isInside(this) || !selected || getTree()->getSelectionCount() != 1) return;
  const Gui::KeyRecord key = event.getKey();
  if (!key.special || selected->getType() == kFolderType) return;
  if (key.code == kRenameKey) {
    event.addParticipant(this);
    beginRename(selected);
    return;
  }
  if (key.code != Gui::Key::Down && key.code != Gui::Key::Up) return;
  event.addParticipant(this);
  lookActivated(lookPath(*selected, *selected), selected);
}

void LookFileSystem::selectFile(const std::string& path) {
  followFiles();
  // A folder still being listed (a save lists it anew) may not hold the row
  // yet, or hold one about to be replaced: the row is selected again once
  // its listing is done.
  GuiComponents::FileSystemItem* folderItem = folderItemOf(path);
  // Also drops a path still waiting from an earlier call, so that an old choice cannot replace
  // this one later.
  mSelectionAfterListing = folderItem && isListing(*folderItem) ? path : std::string();
  // The row shown is the row in use, wherever the list was scrolled to or
  // started again from after a rescan.
  if (Gui::TreeItem* match = rowOf(path)) {
    getTree()->selectItem(match, false, false);
    getTree()->ensureItemVisible(match);
  } else {
    getTree()->clearSelection();
  }
  // Judged from the path alone, so the answer goes out even when no row was found.
  demoLookSelected(path.find("Helpers/DemoLookFiles") != std::string::npos);
}

GuiComponents::FileSystemItem* LookFileSystem::folderItemOf(const std::string& path) const {
  const size_t separator = path.find_last_of("\\/");
  const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator);
  return getFirstItem()->findItem(folder, -1, false);
}

Gui::TreeItem* LookFileSystem::rowOf(const std::string& path) const {
  GuiComponents::FileSystemItem* folderItem = folderItemOf(path);
  if (!folderItem) return nullptr;
  const size_t separator = path.find_last_of("\\/");
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  for (int i = 0; i < folderItem->getChildCount(); ++i) {
    if (folderItem->getChild(i)->getText() == name) return folderItem->getChild(i);
  }
  return nullptr;
}

// Not listed yet, being listed now, or waiting in the queue: in all three cases the rows may still
// change.
bool LookFileSystem::isListing(const GuiComponents::FileSystemItem& folder) const {
  return !folder.isScanned() || folder.isRunning() || isScanQueued(&folder);
}

// The row only, when it is there: the look and its lock were settled when it
// was asked for, and no selection is cleared behind the user's back.
void LookFileSystem::selectAfterListing() {
  if (mSelectionAfterListing.empty()) return;
  GuiComponents::FileSystemItem* folderItem = folderItemOf(mSelectionAfterListing);
  if (folderItem && isListing(*folderItem)) return;
  Gui::TreeItem* match = rowOf(mSelectionAfterListing);
  // The path is spent once the listing is done, found or not, so a later pass does not move the
  // selection again.
  mSelectionAfterListing.clear();
  if (!match) return;
  getTree()->selectItem(match, false, false);
  getTree()->ensureItemVisible(match);
}

void LookFileSystem::deselectAll() {
  mSelectionAfterListing.clear();
  getTree()->clearSelection();
}

void LookFileSystem::clearLookSelection() {
  mSelectionAfterListing.clear();
  if (Gui::TreeItem* selected = getTree()->getLastSelectedItem()) getTree()->deselectItem(selected);
}

// Breadth-first from the first item, so that the visible rows near the top
// ask first.
void LookFileSystem::rescan() {
  std::deque<Gui::TreeItem*> pending{getFirstItem()};
  while (!pending.empty()) {
    Gui::TreeItem* item = pending.front();
    pending.pop_front();
    if (auto* fileItem = dynamic_cast<GuiComponents::FileSystemItem*>(item)) fileItem->resetPreview();
    for (int i = 0; i < item->getChildCount(); ++i) pending.push_back(item->getChild(i));
  }
  mWindow->setSize(mWindow->getWidth(), mWindow->getHeight());
}

// The timer fires on its own thread; the pass runs on the GUI thread.
void LookFileSystem::scheduleFollowing() {
  // The handlers hold the weak pointer and the window by value, not this: the timer thread touches
  // no member, and a pass still queued when the library goes finds the pointer expired.
  std::weak_ptr<LookFileSystem*> alive = mAlive;
  mFollowTimer->mTimeout.connect([alive, window = mWindow](Gui::TimerInterface*) {
    if (!window) return;
    window->postQuietToGuiThread([alive] {
      // The destructor runs on this same GUI thread, so a library found alive stays alive for the
      // whole pass. The timer is restarted at the end, so the next second counts from there,
      // however long the files took.
      if (std::shared_ptr<LookFileSystem*> library = alive.lock()) {
        (*library)->followFiles();
        (*library)->selectAfterListing();
        (*library)->mFollowTimer->stop();
        (*library)->mFollowTimer->start(kFollowSeconds);
      }
    });
  });
  mFollowTimer->start(kFollowSeconds);
}

// The rows of folders listed and not being listed again; the stamps of rows
// no longer listed are forgotten.
void LookFileSystem::followFiles() {
  std::map<std::string, FileStamp> stamps;
  std::vector<GuiComponents::FileSystemItem*> gone;
  std::deque<GuiComponents::FileSystemItem*> folders{getFirstItem()};
  while (!folders.empty()) {
    GuiComponents::FileSystemItem* folder = folders.front();
    folders.pop_front();
    // The first item is entered whatever its state; folders below it that are being listed wait
    // for a later pass, as their rows may be replaced.
    if (folder != getFirstItem() && (!folder->isScanned() || folder->isRunning() || isScanQueued(folder))) continue;
    std::list<Gui::TreeItem*> children;
    {
      // The scanner fills rows from its own thread. Only the copy is made under the lock, so the
      // slower file checks do not hold the scanner up.
      boost::recursive_mutex::scoped_lock lock(folder->getMutex());
      children = folder->getChildren();
    }
    for (Gui::TreeItem* child : children) {
      auto* row = dynamic_cast<GuiComponents::FileSystemItem*>(child);
      if (!row) continue;
      if (row->getType() == kFolderType) {
        folders.push_back(row);
        continue;
      }
      if (row->getType() != kLookFileType) continue;
      const std::string path = row->getFullPath();
      FileStamp stamp;
      if (!PreviewTileCache::stamp(path, stamp.size, stamp.time)) {
        std::error_code error;
        // Only a clear answer that the file is not there removes its row. When the check itself
        // fails, for instance for lack of access, the row stays.
        if (!std::filesystem::exists(path, error) && !error) gone.push_back(row);
        continue;
      }
      // A row not seen before compares with the time its folder was listed.
      const auto known = mRowStamps.find(path);
      // A known row is compared for any difference in size or time, so an older file put in its
      // place counts too. Example for a new row: listed at second 10, file changed at second 12,
      // first pass at 13: 12 is after 10, so the tile is made anew.
      if (known != mRowStamps.end() ? !(known->second == stamp) : stamp.time > row->getListedAt()) row->resetPreview();
      stamps[path] = stamp;
    }
  }
  mRowStamps = std::move(stamps);
  // Removed only after the walk, which still holds pointers to rows. The row being renamed is
  // spared because mRenameItem points to it; a later pass can take it once the rename is over.
  for (GuiComponents::FileSystemItem* row : gone)
    if (row != mRenameItem) getTree()->removeItem(row);
  update();
}

void LookFileSystem::rescanSelectedFolder() {
  auto* selected = dynamic_cast<GuiComponents::FileSystemItem*>(getTree()->getLastSelectedItem());
  if (!selected) return;
  auto* folder = selected->getType() == kFolderType
                     ? selected
                     : dynamic_cast<GuiComponents::FileSystemItem*>(selected->getParentItem());
  if (folder) folder->expand(false, true, false);
}

void LookFileSystem::notificationSlot(const boost::shared_ptr<Notifications::Notification>& notification) {
  if (dynamic_cast<const PreferencesChanged*>(notification.get())) preferencesChangedSlot();
}

void LookFileSystem::preferencesChangedSlot() {
  const std::string current = getFirstItem()->getHomePath();
  // The current folder is also the default, so a missing setting does not rebuild the tree, nor
  // does a change to some other preference.
  if (mApplication->getSettings()->getString(kLookDirectoryKey, current) != current) refresh();
}

void LookFileSystem::contextMenuSlot(const std::vector<Gui::TreeItem*>& items, int x, int y) {
  auto* item = items.empty() ? nullptr : dynamic_cast<GuiComponents::FileSystemItem*>(items.front());
  if (!item || (item->getType() != kLookFileType && item->getType() != kFolderType)) return;
  // The menu deletes itself when it closes.
  auto* menu = new Gui::ContextMenu(mWindow);
  const char* action = item->getType() == kLookFileType ? "Use current viewer image as preview" : "Refresh and Open";
  menu->addItem(action, "", 0)->activated.connect([this, item] { menuActionSlot(item); });
  menu->addSeparator();
  menu->addItem("Show in File Manager", "", 0)->activated.connect([this, item] { showInFileManager(item); });
  menu->popup(x, y);
}

void LookFileSystem::menuActionSlot(GuiComponents::FileSystemItem* item) {
  if (item->getType() == kLookFileType) {
    // Raised before the signal, so that a receiver can already collect it with
    // takePreviewSourceRequest.
    mPreviewSourcePending = true;
    previewSourceRequested();
  } else {
    item->expand(true, true, false);
  }
}

bool LookFileSystem::takePreviewSourceRequest() {
  const bool pending = mPreviewSourcePending;
  mPreviewSourcePending = false;
  return pending;
}

void LookFileSystem::showInFileManager(GuiComponents::FileSystemItem* item) {
  mApplication->showInFileBrowser(item->getType() == kFolderType ? item->getPath() : item->getFullPath());
}

// A look row's getPath is the folder it lies in, so this compares folders, not files.
bool LookFileSystem::isDemoLook(const GuiComponents::FileSystemItem& item) const {
  return item.getPath() == mDemoFolder->getPath();
}

void LookFileSystem::beginRename(GuiComponents::FileSystemItem* item) {
  if (!item || item->getType() != kLookFileType || isDemoLook(*item) || getTree()->getEditedItem()) return;
  mRenameItem = item;
  // Kept because the edit changes the row's text, and commitRename needs the name the file still
  // has on disk.
  mRenameOldPath = item->getFullPath();
  mRenamePending = true;
  item->setEditable(true);
  item->beginEdit();
}

// The tree knows whether the row is still being edited; the row itself may
// have gone with a refresh.
void LookFileSystem::cancelRename() {
  // Cleared before the edit ends, so that a commitRename set off by the ending would find nothing
  // pending and leave the file alone.
  mRenamePending = false;
  mRenameItem = nullptr;
  if (Gui::TreeItem* edited = getTree()->getEditedItem()) edited->cancelEdit();
}

void LookFileSystem::commitRename(Gui::TreeItem* edited) {
  if (!mRenamePending || !edited || edited != mRenameItem) return;
  mRenamePending = false;
  GuiComponents::FileSystemItem* item = mRenameItem;
  mRenameItem = nullptr;
  const std::size_t slash = mRenameOldPath.rfind('/');
  const std::string oldName = mRenameOldPath.substr(slash + 1);
  std::string newName = item->getText();
  if (!hasLookExtension(newName)) newName += ".kvl";
  // Compared after the extension is added, so dropping only the extension, "a.kvl" to "a", counts
  // as no change and the text is put back.
  if (newName == oldName) {
    item->setText(oldName);
    return;
  }
  const std::string error = renameLookFile(mRenameOldPath, newName);
  if (!error.empty()) {
    item->setText(oldName);
    showNameMessage(error);
    return;
  }
  item->setText(newName);
  // The next pass has no stamp for the new path and would renew the tile only for a file newer
  // than the listing, so it is asked for here.
  item->resetPreview();
  const std::string newPath = folderOf(mRenameOldPath) + "/" + newName;
  if (getTree()->getLastSelectedItem() == item) lookRenamed(newPath);
  // The file is already renamed here; the text only warns. The extension counts too: a length of
  // 35 gives 35 - 32 = 3 to cut.
  if (newName.size() > kCameraNameLimit) {
    showNameMessage(
        "File names with more than 32 characters will not be recognized by an KOVA camera. \nPlease shorten the "
        "file name by " +
        std::to_string(newName.size() - kCameraNameLimit) + " characters to create an KLF-2-compatible look file.");
  }
}

void LookFileSystem::showNameMessage(const std::string& text) {
  mMessageBox = std::make_unique<Gui::GuiMessageBox>(mWindow, false);
  Gui::KovaResource* resources = getResources();
  mMessageBox->showMessage(kInvalidNameTitle, text, "", resources ? resources->mIconWarningLarge : nullptr, "Ok");
}

// The name stays inside the folder ('/' and ".." refused) and the kernel
// refuses to move it over an existing file, so no look is ever lost to a
// rename.
std::string LookFileSystem::renameLookFile(const std::string& oldPath, const std::string& newName) {
  // Refuses ".." anywhere in the name, so "a..b.kvl" fails as well as "../a.kvl".
  if (newName.empty() || newName.find('/') != std::string::npos || newName.find("..") != std::string::npos) {
    return "The name \"" + newName + "\" is not a file name. \nPlease change the file name.";
  }
  const std::string newPath = folderOf(oldPath) + "/" + newName;
  // With RENAME_NOREPLACE the check for an existing file and the move are one step, so a file that
  // appears in between cannot be overwritten. On a file system without support for the flag the
  // call fails, and the look keeps its old name.
  if (renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return "";
  if (errno == EEXIST) return "File has the same name like another. \nPlease change the file name.";
  return "The look file could not be renamed: " + std::string(std::strerror(errno)) + ". ";
}

}  // namespace LMR
