/*
 * Fills the browser's tree from a thread of its own. requestScan posts a QueueElement,
 * handleMessage takes it on the scanner thread, and scanFolder lists the folder with a copy of the
 * current filters and adds a row per entry, going into subfolders when the scan is recursive. The
 * filters are shared with other threads and guarded by filterMutex; the running, scanned and
 * cancelled flags of an item tell the GUI thread where its scan stands. A caller may wait for a
 * request through its completion, which is signalled after the scan or when the request is
 * destroyed.
 */
#include "guicomponents/FileSystemScanner.h"

#include <sys/stat.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "gui/FileDialog.h"
#include "gui/RedrawRequest.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemItemOwner.h"

namespace GuiComponents {

namespace {

// Between the sub-scans of a recursive scan, so that the GUI thread can draw
// the growing tree.
constexpr auto kRecursionPause = std::chrono::milliseconds(5);

}  // namespace

// May be called more than once for a request, since the flag only goes from false to true. The
// flag is set under the mutex so that a waiter cannot miss it between its test and its sleep.
void FileSystemScanner::QueueElement::Completion::signal() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  condition.notify_all();
}

// Returns at once when the signal came first, because the flag is tested before sleeping; the same
// test absorbs spurious wakeups.
void FileSystemScanner::QueueElement::Completion::wait() {
  std::unique_lock<std::mutex> lock(mutex);
  condition.wait(lock, [this] { return done; });
}

// The completion is shared, not owned by the request alone, because a waiting caller still needs
// it after the request has been handled and destroyed.
FileSystemScanner::QueueElement::QueueElement(FileSystemItem* target, std::string folder, bool recursiveScan)
    : Message(0),
      item(target),
      path(std::move(folder)),
      recursive(recursiveScan),
      completion(std::make_shared<Completion>()) {}

// Releases a waiter even when the request is withdrawn and never handled. After a normal scan this
// is a second signal without effect.
FileSystemScanner::QueueElement::~QueueElement() { completion->signal(); }

// Does not start the thread, so the filters can be set before the first scan.
FileSystemScanner::FileSystemScanner(FileSystemItemOwner* owner, Gui::Tree* panelTree)
    : Gui::MessageLoopThread(1), panel(owner), tree(panelTree) {
  setName("FileSystemScanner");
}

// The thread has to end here, while the filters and the other members it uses still exist; in the
// base class destructor it would be too late.
FileSystemScanner::~FileSystemScanner() { stop(); }

// Each filter setter passes through here, so a change never meets a scan that is copying the
// filters. It affects folders listed from now on; rows already in the tree stay.
template <typename Setter, typename Value>
void FileSystemScanner::setFilter(Setter setter, const Value& value) {
  std::lock_guard<std::mutex> lock(filterMutex);
  (filters.*setter)(value);
}

// The return type is a plain value, so the caller gets a copy made under the lock and no reference
// into the guarded filters.
template <typename Getter>
auto FileSystemScanner::getFilter(Getter getter) const {
  std::lock_guard<std::mutex> lock(filterMutex);
  return (filters.*getter)();
}

void FileSystemScanner::setShowKov(bool show) { setFilter(&FileSystemListing::setShowKov, show); }
bool FileSystemScanner::getShowKov() const { return getFilter(&FileSystemListing::getShowKov); }
void FileSystemScanner::setShowDpx(bool show) { setFilter(&FileSystemListing::setShowDpx, show); }
bool FileSystemScanner::getShowDpx() const { return getFilter(&FileSystemListing::getShowDpx); }
void FileSystemScanner::setShowPng(bool show) { setFilter(&FileSystemListing::setShowPng, show); }
bool FileSystemScanner::getShowPng() const { return getFilter(&FileSystemListing::getShowPng); }
void FileSystemScanner::setShowMxfType1(bool show) { setFilter(&FileSystemListing::setShowMxfType1, show); }
bool FileSystemScanner::getShowMxfType1() const { return getFilter(&FileSystemListing::getShowMxfType1); }
void FileSystemScanner::setShowMxfProRes(bool show) { setFilter(&FileSystemListing::setShowMxfProRes, show); }
bool FileSystemScanner::getShowMxfProRes() const { return getFilter(&FileSystemListing::getShowMxfProRes); }
void FileSystemScanner::setShowExr(bool show) { setFilter(&FileSystemListing::setShowExr, show); }
bool FileSystemScanner::getShowExr() const { return getFilter(&FileSystemListing::getShowExr); }
void FileSystemScanner::setShowKox(bool show) { setFilter(&FileSystemListing::setShowKox, show); }
bool FileSystemScanner::getShowKox() const { return getFilter(&FileSystemListing::getShowKox); }
void FileSystemScanner::setShowImageSequences(bool show) {
  setFilter(&FileSystemListing::setShowImageSequences, show);
}
void FileSystemScanner::setExtensions(const std::vector<std::string>& list) {
  setFilter(&FileSystemListing::setExtensions, list);
}
// Replaces the whole list with this one extension and does not add to it.
void FileSystemScanner::setExtension(const std::string& extension) {
  setFilter(&FileSystemListing::setExtension, extension);
}
std::vector<std::string> FileSystemScanner::getExtensions() const {
  return getFilter(&FileSystemListing::getExtensions);
}
std::string FileSystemScanner::getExtension() const { return getFilter(&FileSystemListing::getExtension); }

// A copy, so that the mutex is not held during a slow listing and one folder is judged by one set
// of filters. A recursive scan takes a new copy for each subfolder.
FileSystemListing FileSystemScanner::currentFilters() const {
  std::lock_guard<std::mutex> lock(filterMutex);
  return filters;
}

bool FileSystemScanner::naturalLess(const std::string& a, const std::string& b) {
  return FileSystemListing::naturalLess(a, b);
}

std::string FileSystemScanner::findSequenceOfFile(const std::string& path, bool& hasGaps) {
  return FileSystemListing::findSequenceOfFile(path, hasGaps);
}

// With wait set the call returns once the request is done or dropped. It must not wait on the
// scanner's own thread, which would be waiting for itself, nor while holding the tree's lock,
// which the scan needs to expand the item.
void FileSystemScanner::requestScan(FileSystemItem* item, const std::string& path, bool recursive, bool wait) {
  auto request = std::make_unique<QueueElement>(item, path, recursive);
  // Taken before the request is moved into the queue, after which it may be handled and destroyed
  // at any moment.
  const std::shared_ptr<QueueElement::Completion> completion = request->completion;
  post(std::move(request), 1, false);
  // Without a running thread nobody would handle the request, so the call does not wait and the
  // request stays posted.
  if (wait && isRunning()) completion->wait();
}

// Uses the removal walk as a search: the predicate returns false for each message, so nothing is
// removed. A request already being handled has left the queue and is not reported.
bool FileSystemScanner::isQueued(const FileSystemItem* item) {
  bool queued = false;
  removeMessagesIf([item, &queued](Gui::Thread::Message* message) {
    if (static_cast<QueueElement*>(message)->item == item) queued = true;
    return false;
  });
  return queued;
}

// Drops waiting requests only; a scan of the item that has begun goes on. The cast is unchecked,
// so whatever is posted to this queue has to be a QueueElement.
void FileSystemScanner::withdrawRequests(const FileSystemItem* item) {
  removeMessagesIf(
      [item](Gui::Thread::Message* message) { return static_cast<QueueElement*>(message)->item == item; });
}

void FileSystemScanner::handleMessage(std::unique_ptr<Gui::Thread::Message> message, int index) {
  (void)index;
  auto* request = dynamic_cast<QueueElement*>(message.get());
  if (!request) return;
  logDebug("[FileSystemScanner] Scanning %s", request->path.c_str());
  std::fflush(stdout);
  try {
    scanFolder(request->item, request->path, request->recursive);
  } catch (const ErrorValue& error) {
    logWarning("[FileSystemScanner] %s", error.message.c_str());
  }
  // The tree's scrollbar follows the new rows at its next draw. Asked of the
  // loop, not of the window: this thread runs until the window's destructor
  // stops it.
  Gui::RedrawRequest::request();
  // Comes after the scan has finished or failed, so a waiter finds the item's flags settled.
  request->completion->signal();
}

// The running flag encloses all the work, and errors are caught inside, so a failed scan still
// reaches the closing flags. A folder that cannot be read ends as scanned with no rows. In a
// recursive scan an error in one subfolder ends there and its siblings go on.
void FileSystemScanner::scanFolder(FileSystemItem* item, const std::string& path, bool recursive) {
  item->setRunning(true);
  try {
    struct stat status {};
    const bool found = stat(path.c_str(), &status) == 0;
    if (!found || !S_ISDIR(status.st_mode)) {
      logWarning("[FileSystemScanner] cannot list %s: %s", path.c_str(), found ? "not a folder" : std::strerror(errno));
    } else {
      // Opened without the item's own handling: a running item starts no
      // second scan, and the modifier keys belong to the GUI thread. The
      // flag is read under the tree's lock, inside the call, as the GUI
      // thread sets it.
      item->Gui::TreeItem::setExpanded(true, false, 0);
      const FolderContents contents = currentFilters().list(path);
      appendFolders(item, path, contents, recursive);
      appendFiles(item, path, contents);
    }
  } catch (const ErrorValue& error) {
    logWarning("[FileSystemScanner] %s: %s", path.c_str(), error.message.c_str());
  } catch (const std::exception& error) {
    logWarning("[FileSystemScanner] %s: %s", path.c_str(), error.what());
  }
  item->setScanned(true);
  // Clears a cancel request that this scan has used up, so that it does not hold back the next
  // one.
  item->setCancelled(false);
  // Last: a finished item may be deleted by the GUI thread at once.
  item->setRunning(false);
}

// Folders and files share one count: with 3 folders and 7 files the third file reports step 5 of
// 10. The steps are set first because the progress handed to the parent is computed from them.
void FileSystemScanner::reportStep(FileSystemItem* item, size_t step, size_t total) const {
  item->setSteps(static_cast<unsigned>(step), static_cast<unsigned>(total));
  if (auto* parent = dynamic_cast<Gui::TaskItem*>(item->getParentItem())) parent->setStepProgress(item->getProgress());
}

// Sets up the row completely before the caller adds it, since the GUI thread can draw it as soon
// as it is in the tree. An empty icon name leaves the row without an image.
FileSystemItem* FileSystemScanner::newChild(int type, const std::string& name, const std::string& childPath,
                                            const ItemIcon& icon) {
  auto* child = new FileSystemItem(panel);
  child->setType(type);
  child->setText(name);
  child->setPath(childPath);
  if (!icon.name.empty()) child->setIcon(panel->getIcon(icon.name), Gui::Xy<int>(icon.x, icon.y));
  child->setDraggable(true);
  return child;
}

void FileSystemScanner::appendFolders(FileSystemItem* item, const std::string& path, const FolderContents& contents,
                                      bool recursive) {
  const size_t total = contents.folders.size() + contents.files.size();
  // The stop flag is tested before each row, so stopping the thread ends the loop at the next
  // entry, in nested scans as well. A listing in progress is completed first.
  for (size_t i = 0; i < contents.folders.size() && !mStop; ++i) {
    reportStep(item, i, total);
    const ListedFolder& folder = contents.folders[i];
    if (folder.name.empty()) continue;
    // A folder row carries its own full path, so that it can be scanned later; file rows carry the
    // path of the folder they are in.
    FileSystemItem* child =
        newChild(kFolderItem, folder.name, Gui::FileDialog::joinPath(path, folder.name), {"TreeIconFolder", 0, 0});
    // Added before it is scanned, because reportStep looks for the parent and the rows should
    // appear while the scan runs.
    item->addChild(child, -1);
    // Symbolic links to folders are listed but not entered: they may loop.
    if (recursive && !item->isCancelled() && !folder.symbolicLink) {
      std::this_thread::sleep_for(kRecursionPause);
      // Depth first: the subfolder is filled to the bottom before its next sibling appears.
      // Cancelling the item stops the descent into further subfolders, while its remaining entries
      // are still listed.
      scanFolder(child, child->getPath(), true);
    }
  }
}

void FileSystemScanner::appendFiles(FileSystemItem* item, const std::string& path, const FolderContents& contents) {
  const size_t folders = contents.folders.size();
  const size_t total = folders + contents.files.size();
  for (size_t j = 0; j < contents.files.size() && !mStop; ++j) {
    // Counting goes on after the folders, so the progress does not fall back to zero between the
    // two loops.
    reportStep(item, folders + j, total);
    const ListedFile& file = contents.files[j];
    if (file.name.empty()) continue;
    FileSystemItem* child = newChild(file.type, file.name, path, file.icon);
    child->setBroken(file.broken);
    // A file has no entries to read, so it is marked as done from the start.
    child->setScanned(true);
    item->addChild(child, -1);
  }
}

}  // namespace GuiComponents
