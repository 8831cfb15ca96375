/*
 * Implements the rows of the browser tree and its hidden root. Opening a folder row goes from
 * setExpanded to expand, which empties the row and hands a scan request to the panel; the children
 * then arrive from the scanner thread, so child lists are copied under the item's mutex before
 * they are walked. Drawing chooses between a text row and a preview tile by the panel's mode and
 * the item's type. The root fills itself with the home folder and the drives, and later compares
 * the drives with the current mount points.
 */
#include "guicomponents/FileSystemItem.h"

#include <cstdio>
#include <filesystem>

#include "base/ErrorValue.h"
#include "base/Folders.h"
#include "base/LogFrontEnds.h"
#include "gui/Application.h"
#include "gui/FileDialog.h"
#include "gui/KeyCodes.h"
#include "gui/Settings.h"
#include "gui/Tree.h"
#include "gui/Window.h"
#include "guicomponents/FileSystemItemOwner.h"
#include "guicomponents/FileSystemListing.h"
#include "guicomponents/ImagePreviewElement.h"
#include "guicomponents/ImagePreviewThread.h"
#include "platform/MountPoints.h"

namespace GuiComponents {

namespace {

constexpr int kProgressGap = 10;
constexpr int kProgressWidth = 55;

// Whether folder is path itself or one of the folders above it.
bool leadsTo(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  // A bare prefix is not enough: "/data/sho" starts "/data/shots", but the next character is "t"
  // and not a slash, so it does not lead there. The root passes because it ends in a slash itself.
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// A lexical normalisation: "." and ".." steps resolved, no trailing '/'
// except for the root. Empty when there is nothing to normalise.
std::string canonicalFolder(const std::string& folder) {
  if (folder.empty()) return std::string();
  // Works on the text alone, so the folder need not exist and links are not followed:
  // "/home/a/../b/" becomes "/home/b/" and then "/home/b".
  std::string normal = std::filesystem::path(folder).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace

FileSystemItem::FileSystemItem(FileSystemItemOwner* owner)
    : Gui::TaskItem(owner->getTree()), mTree(owner->getTree()), panel(owner) {
  setEditable(false);
}

// A scan still waiting for this item would fill freed memory.
FileSystemItem::~FileSystemItem() { panel->withdrawScans(this); }

void FileSystemItem::setType(int itemType) {
  type = itemType;
  setExpandable(itemType == kFolderItem);
}

std::string FileSystemItem::getFullPath() const { return Gui::FileDialog::joinPath(path, getText()); }

bool FileSystemItem::isTiled() const {
  if (!panel->isPreviewMode()) return false;
  switch (type) {
    case kRawFrameItem:
    case kDpxItem:
    case kPngItem:
    case kQuickTimeItem:
    case kMxfItem:
    case kLookFileItem:
    case kExrItem:
    case kCompressedRawItem:
      return true;
    default:
      return false;
  }
}

int FileSystemItem::getHeight() const { return isTiled() ? kPreviewRowHeight : kListRowHeight; }

int FileSystemItem::drawItem(int x, int y, int width, int height, bool drawArrow) {
  if (isTiled()) return drawTile(x, y, width, height);
  return drawRow(x, y, width, height, drawArrow);
}

int FileSystemItem::drawRow(int x, int y, int width, int height, bool drawArrow) {
  // Stops hoverMoveEvent from scrubbing a tile that was drawn earlier but has since given way to a
  // text row.
  tileShown = false;
  // A scanned empty folder has nothing to open.
  const bool arrow = drawArrow && (!scanned || getChildCount() > 0);
  const int used = Gui::TreeItem::drawItem(x, y, width, height, arrow);
  drawProgress(x + used + kProgressGap, y, kProgressWidth, height);
  return used;
}

// The tile is made at the first drawing and asked again for its preview
// whenever it has neither one nor a request out.
int FileSystemItem::drawTile(int x, int y, int width, int height) {
  const int left = x + mIndent * mDepth;
  if (!tile) {
    ImagePreviewThread* thread = panel->getPreviewThread();
    // A browser without previews keeps text rows.
    if (!thread) return drawRow(x, y, width, height, false);
    tile = std::make_unique<ImagePreviewElement>(mTree->getWindow(), thread, type == kLookFileItem);
    tile->requestPreview(getFullPath());
  } else if (!tile->isReady() && !tile->isRequested()) {
    tile->requestPreview(getFullPath());
  }
  const int drawn = tile->draw(left, y, width, height, isSelected());
  tileShown = true;
  // Remembered so that hoverMoveEvent can make pointer positions relative to the tile: with the
  // tile at (40, 200), the pointer at (70, 230) scrubs at (30, 30).
  tilePosition = Gui::Xy<int>(left, y);
  return mIndent * mDepth + drawn;
}

void FileSystemItem::resetPreview() {
  if (tile) tile->reset();
}

void FileSystemItem::hoverMoveEvent(int x, int y) {
  if (isHovered() && tileShown && tile) tile->scrub(x - tilePosition.x, y - tilePosition.y);
}

// Opening scans a folder once; with Alt held it scans again and includes the sub-folders. Closing
// with Alt drops the children and the scanned mark, so the next opening lists the folder afresh.
void FileSystemItem::setExpanded(bool expanded, bool byClick, int extra) {
  Gui::TreeItem::setExpanded(expanded, byClick, extra);
  const bool alt = (mTree->getWindow()->getKeyboardModifiers() & Gui::kModifierAlt) != 0;
  if (expanded) {
    const bool chosen = byClick || mTree->getLastSelectedItem() == this;
    if ((!scanned || alt) && !isRunning() && type == kFolderItem && chosen) expand(alt, false, extra != 0);
  } else if (alt && !isRunning()) {
    removeAllChildren();
    scanned = false;
  }
  mTree->updateScrollbar();
  mTree->update();
}

void FileSystemItem::expand(bool recursive, bool ignored, bool wait) {
  (void)ignored;
  // A second request before the first one ran would list the folder twice.
  if (!isExpandable() || isRunning() || panel->isScanQueued(this)) {
    mStarted();
    mFinished();
    return;
  }
  removeAllChildren();
  panel->requestScan(this, path, recursive, wait);
}

FileSystemItem* FileSystemItem::findItem(const std::string& wanted, int depth, bool expandOnTheWay) {
  // Passes byClick so that an unselected folder is scanned too, and a non-zero extra so that its
  // children are there before the search goes on.
  if (expandOnTheWay && isExpandable() && !isExpanded() && leadsTo(path, wanted)) setExpanded(true, true, 1);
  if (path == wanted) return this;
  if (depth == 0) return nullptr;
  std::list<Gui::TreeItem*> children;
  {
    // The scanner may append while the search runs, so the list is copied; the lock is released
    // before the recursion, which may itself wait for scans.
    boost::recursive_mutex::scoped_lock lock(getMutex());
    children = getChildren();
  }
  for (Gui::TreeItem* child : children) {
    auto* item = dynamic_cast<FileSystemItem*>(child);
    if (!item) continue;
    // A negative depth stays -1 and never runs out; a depth of 1 reaches the direct children only.
    if (FileSystemItem* found = item->findItem(wanted, depth < 0 ? -1 : depth - 1, expandOnTheWay)) return found;
  }
  return nullptr;
}

void FileSystemItem::mousePressEvent(int button, int x, int y, bool additive) {
  if (button != Gui::kButtonRight) {
    Gui::TaskItem::mousePressEvent(button, x, y, additive);
    panel->reportClick(this);
    return;
  }
  // A right click on a selected row acts on the whole selection. On an unselected row it acts on
  // that row alone, unless two or more others are selected, when no menu is reported.
  std::vector<Gui::TreeItem*> items = mTree->getSelection();
  if (!isSelected()) {
    if (items.size() >= 2) return;
    items = {this};
  }
  panel->reportContextMenu(items, x + mTree->getX(true), y + mTree->getY(true));
}

void FileSystemItem::mouseDoubleClickEvent(int x, int y) {
  Gui::TreeItem::mouseDoubleClickEvent(x, y);
  if (mTree->getLastSelectedItem() == this) panel->reportDoubleClick(this);
}

// --- the root ---

FileSystemRootItem::FileSystemRootItem(FileSystemItemOwner* owner, const std::string& homeKey) : FileSystemItem(owner) {
  setVisible(false);
  Gui::Application* application = mTree->getApplication();
  Gui::Settings* settings = application ? application->getSettings() : nullptr;
  if (settings) homePath = settings->getString(homeKey, std::string());
  if (homePath.empty()) homePath = canonicalFolder(homeDirectory());
  addHome();
  enumerateDrives([this](FileSystemItem* drive) { addChild(drive, -1); });
  setExpandable(true);
  // Calls the base version directly, because the root has no folder of its own to scan.
  Gui::TreeItem::setExpanded(true, false, 0);
}

FileSystemRootItem::~FileSystemRootItem() = default;

void FileSystemRootItem::addHome() {
  try {
    auto* home = new FileSystemItem(getPanel());
    home->setType(kFolderItem);
    home->setIcon(getPanel()->getIcon("TreeIconHardDisk"), Gui::Xy<int>(0, 0));
    home->setText("Home");
    home->setFixed(true);
    std::string canonical = canonicalFolder(homePath);
    if (canonical.empty()) {
      logWarning("The home folder \"%s\" cannot be canonicalised.", homePath.c_str());
      canonical = homePath;
    }
    home->setPath(canonical);
    addChild(home, -1);
    // Selecting comes before expanding: without byClick, setExpanded scans only the last selected
    // item.
    mTree->selectItem(home, false, false);
    home->setExpanded(true, false, 0);
  } catch (const ErrorValue& error) {
    logWarning("The home folder cannot be shown: %s", error.message.c_str());
  }
}

// The callback takes over each new item and must either add it to the tree or delete it.
void FileSystemRootItem::enumerateDrives(const std::function<void(FileSystemItem*)>& callback) {
  for (const MountPoint& mount : listMountPoints()) {
    auto* drive = new FileSystemItem(getPanel());
    drive->setType(kFolderItem);
    drive->setIcon(getPanel()->getIcon("TreeIconHardDisk"), Gui::Xy<int>(0, 0));
    drive->setText(mount.text());
    drive->setPath(mount.root);
    callback(drive);
  }
}

// Marks all children absent, marks those whose path is still mounted as present, adds the unknown
// drives and removes what stayed absent. With /mnt/a and /mnt/b listed and /mnt/b and /mnt/c
// mounted, a goes, b stays and c is added.
void FileSystemRootItem::refreshDrives() {
  std::list<Gui::TreeItem*> children;
  {
    boost::recursive_mutex::scoped_lock lock(getMutex());
    children = getChildren();
  }
  for (Gui::TreeItem* child : children)
    if (auto* item = dynamic_cast<FileSystemItem*>(child)) item->setPresent(false);
  enumerateDrives([this, &children](FileSystemItem* drive) {
    for (Gui::TreeItem* child : children) {
      auto* item = dynamic_cast<FileSystemItem*>(child);
      if (item && item->getPath() == drive->getPath()) {
        item->setPresent(true);
        // The item already in the tree is kept, and with it its scanned children; the fresh
        // duplicate was needed only for its path.
        delete drive;
        return;
      }
    }
    drive->setPresent(true);
    addChild(drive, -1);
  });
  for (Gui::TreeItem* child : children) {
    auto* item = dynamic_cast<FileSystemItem*>(child);
    if (!item || item->isPresent() || item->isFixed()) continue;
    mTree->removeItem(item);
  }
  mTree->update();
}

}  // namespace GuiComponents
