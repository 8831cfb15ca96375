/*
 * Ties the browser's tree, its scanner thread and the list or preview switch together and answers
 * what items and scanner ask of their owner. Items send scan requests through the panel to the
 * scanner, which fills the tree from its own thread; clicks leave through the panel's signals. The
 * order of setup and teardown matters for that reason: the scanner is stopped before the tree is
 * cleared or destroyed, and drive changes are disconnected before either. Items registered by the
 * application are remembered separately, so that a refresh can carry them over to a new root.
 */
#include "guicomponents/FileSystemPanel.h"

#include <string_view>

#include "gui/ApplicationWindows.h"
#include "gui/KovaResource.h"
#include "gui/Tree.h"
#include "gui/Window.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemScanner.h"
#include "guicomponents/ImagePreviewThread.h"
#include "guicomponents/TreeViewSwitcher.h"

namespace GuiComponents {

namespace {

constexpr int kSwitcherMargin = 3;

// Pairs an icon name with the member of the resource table that holds the image, so that getIcon
// can look up by name in any table. A new icon name used by the listing needs a row in kIcons, or
// its rows get no image.
struct NamedIcon {
  std::string_view name;
  Gui::Png* Gui::KovaResource::*member;
};

constexpr NamedIcon kIcons[] = {
    {"TreeIconHardDisk", &Gui::KovaResource::mTreeIconHardDisk},
    {"TreeIconFolder", &Gui::KovaResource::mTreeIconFolder},
    {"TreeIconSingleFrame", &Gui::KovaResource::mTreeIconSingleFrame},
    {"TreeIconMultipleFrames", &Gui::KovaResource::mTreeIconMultipleFrames},
    {"TreeIconGenericXmlFile", &Gui::KovaResource::mTreeIconGenericXmlFile},
    {"TreeIconClipBroken", &Gui::KovaResource::mTreeIconClipBroken},
    {"KovarawClip", &Gui::KovaResource::mKovarawClip},
    {"ProResClip", &Gui::KovaResource::mProResClip},
};

// "/clips/A.dpx" -> ("/clips", "A.dpx"); a path without a separator is both.
std::pair<std::string, std::string> splitFilePath(const std::string& filePath) {
  // Either separator counts. A file directly under the root keeps the slash as its folder:
  // "/A.dpx" gives "/" and "A.dpx", not an empty folder.
  const size_t separator = filePath.find_last_of("\\/");
  if (separator == std::string::npos) return {filePath, filePath};
  const std::string folder = separator == 0 ? filePath.substr(0, 1) : filePath.substr(0, separator);
  return {folder, filePath.substr(separator + 1)};
}

// The folder's mutex is held while its children are walked, because the scanner thread may be
// adding rows to it. The text must match exactly, letter case included; a sequence is found by its
// display name only.
FileSystemItem* childNamed(FileSystemItem* folder, const std::string& name) {
  if (!folder) return nullptr;
  boost::recursive_mutex::scoped_lock lock(folder->getMutex());
  for (Gui::TreeItem* child : folder->getChildren())
    if (child->getText() == name) return dynamic_cast<FileSystemItem*>(child);
  return nullptr;
}

}  // namespace

namespace {

Gui::KovaResource* resourcesOf(Gui::Window* window) {
  return window ? dynamic_cast<Gui::KovaResource*>(window->getResource()) : nullptr;
}

}  // namespace

FileSystemPanel::FileSystemPanel(Gui::Object* parent, const std::string& key)
    : Gui::Group(parent, Gui::Group::WithTitle), homeKey(key), resources(resourcesOf(getWindow())) {
  mName = "File System";
  setTitle("File System", 0, 0, 0);
  switcher = std::make_unique<TreeViewSwitcher>(this);
  switcher->viewTypeChanged.connect([this](TreeViewSwitcher::ViewType type) { onViewTypeChanged(type); });
  tree = std::make_unique<Gui::Tree>(this, -1);
  tree->setMultiSelection(true);
  scanner = std::make_unique<FileSystemScanner>(this, tree.get());
  connectDriveListener();
  // Comes last, since the root item is handed this panel and can then count on finding its tree
  // and scanner in place.
  tree->setRootItem(new FileSystemRootItem(this, homeKey));
}

// The listener goes first so that no drive change reaches a half-destroyed panel. The scanner
// stops before the tree goes, as it adds rows to it; from then on withdrawScans finds a null
// scanner and does nothing for the items that go with the tree.
FileSystemPanel::~FileSystemPanel() {
  driveListener.disconnect();
  scanner.reset();
  tree.reset();
  switcher.reset();
}

void FileSystemPanel::connectDriveListener() {
  // Assigning to the scoped connection drops an earlier one, so connecting again does not deliver
  // a change twice. Under another kind of application object the panel simply gets no drive
  // changes.
  if (auto* application = dynamic_cast<Gui::ApplicationWindows*>(getApplication()))
    driveListener = application->mDrivesChanged.connect([this] { onDrivesChanged(); });
}

void FileSystemPanel::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  // Until both children exist only the panel's own size is set.
  if (!switcher || !tree) return;
  switcher->setPosition(width - switcher->getWidth() - kSwitcherMargin, kSwitcherMargin, false);
  const int inset = getContentInset();
  tree->setPosition(1, inset, false);
  tree->resize(width - 2, height - inset - 2);
}

Gui::Png* FileSystemPanel::getIcon(const std::string& name) {
  Gui::KovaResource* resources = getResources();
  if (!resources) return nullptr;
  for (const NamedIcon& icon : kIcons)
    if (icon.name == name) return resources->*icon.member;
  return nullptr;
}

FileSystemRootItem* FileSystemPanel::getFirstItem() const {
  return dynamic_cast<FileSystemRootItem*>(tree->getRootItem());
}

bool FileSystemPanel::isPreviewMode() const { return previewMode; }

void FileSystemPanel::requestScan(FileSystemItem* item, const std::string& path, bool recursive, bool wait) {
  scanner->requestScan(item, path, recursive, wait);
}

bool FileSystemPanel::isScanQueued(const FileSystemItem* item) const { return scanner->isQueued(item); }

void FileSystemPanel::withdrawScans(const FileSystemItem* item) {
  if (scanner) scanner->withdrawRequests(item);
}

// Looks up the folder first, which may open and scan folders on the way, and then the name among
// its rows. "/clips/A_[0001-0100].kov" becomes the folder "/clips" and the row
// "A_[0001-0100].kov". A folder that is not found gives null, as a missing row does.
FileSystemItem* FileSystemPanel::findFile(const std::string& filePath, bool select) {
  const auto [folder, name] = splitFilePath(filePath);
  FileSystemItem* found = childNamed(getFirstItem()->findItem(folder, -1, true), name);
  if (select) {
    if (found)
      tree->selectItem(found, false, true);
    else
      tree->clearSelection();
  }
  return found;
}

bool FileSystemPanel::containsFile(const std::string& filePath) { return listedItem(filePath) != nullptr; }

FileSystemItem* FileSystemPanel::listedItem(const std::string& filePath) {
  const auto [folder, name] = splitFilePath(filePath);
  return childNamed(getFirstItem()->findItem(folder, -1, false), name);
}

void FileSystemPanel::registerItem(FileSystemItem* item, int index) {
  // Remembered with its index as passed, -1 included, because refresh adds the item to the new
  // root from this list.
  registeredItems.emplace_back(item, index);
  item->setFixed(true);
  getFirstItem()->addChild(item, index);
}

// Stops the scanner before touching any item, takes the registered items out so that clearing the
// tree leaves them alone, and puts them under the new root in their order of registration. Scanner
// and drive listener are started again only when the tree is complete.
void FileSystemPanel::refresh() {
  driveListener.disconnect();
  scanner->stop();
  FileSystemRootItem* root = getFirstItem();
  for (auto entry = registeredItems.begin(); entry != registeredItems.end();) {
    FileSystemItem* item = entry->first;
    // An item the root no longer holds was removed elsewhere: it is forgotten here, and its
    // pointer is not followed.
    if (!root->removeChild(item)) {
      entry = registeredItems.erase(entry);
      continue;
    }
    tree->deselectItem(item);
    // Collapsed without a rescan: the children stay until the next opening.
    item->Gui::TreeItem::setExpanded(false, false, 0);
    // Makes the next opening read the folder again.
    item->setScanned(false);
    ++entry;
  }
  tree->clear();
  resetRootItem();
  for (const auto& [item, index] : registeredItems) getFirstItem()->addChild(item, index);
  scanner->start();
  connectDriveListener();
}

void FileSystemPanel::resetRootItem() { tree->setRootItem(new FileSystemRootItem(this, homeKey)); }

void FileSystemPanel::onViewTypeChanged(int viewType) {
  // Set before the relayout, because rows ask isPreviewMode while they are laid out.
  previewMode = viewType == TreeViewSwitcher::Preview;
  if (!previewMode) {
    // Text rows show no tiles, so requests still waiting would render for nothing.
    if (ImagePreviewThread* thread = getPreviewThread()) thread->clearPreviewRequests();
  }
  // Rows change height with the mode: the selected one stays in view.
  tree->relayout();
  tree->ensureItemVisible(tree->getLastSelectedItem());
  update();
}

void FileSystemPanel::onDrivesChanged() {
  if (FileSystemRootItem* root = getFirstItem()) root->refreshDrives();
}

}  // namespace GuiComponents
