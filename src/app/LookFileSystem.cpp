#include "app/LookFileSystem.h"

#include "app/HelperFiles.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/KovaResource.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemScanner.h"
#include "guicomponents/TreeViewSwitcher.h"
#include "platform/ExecutablePath.h"

namespace LMR {

namespace {

constexpr int kKeyUp = 129;
constexpr int kKeyDown = 131;

// Path of the folder that lists the item, "/" and the item's text; empty
// when either is.
std::string lookPath(const GuiComponents::FileSystemItem& folderSource, const Gui::TreeItem& named) {
  const std::string folder = folderSource.getPath();
  const std::string name = named.getText();
  return folder.empty() || name.empty() ? std::string() : folder + "/" + name;
}

}  // namespace

LookFileSystem::LookFileSystem(Gui::Object* parent)
    : GuiComponents::FileSystemPanel(parent, "FileBrowser.LookDirectory"),
      mDemoFolder(new GuiComponents::FileSystemItem(this)) {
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
  itemPressed.connect([this](GuiComponents::FileSystemItem* item) { lookClickedSlot(item); });
  update();
}

LookFileSystem::~LookFileSystem() = default;

std::string LookFileSystem::getLibraryDirectory() const { return getFirstItem()->getHomePath(); }

void LookFileSystem::lookClickedSlot(GuiComponents::FileSystemItem* item) {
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
  GuiComponents::FileSystemPanel::keyPressEvent(event);
  const int x = getX(true);
  const int y = getY(true);
  const bool inside = event.getX() >= x && event.getX() < x + mWidth && event.getY() >= y && event.getY() < y + mHeight;
  auto* selected = dynamic_cast<GuiComponents::FileSystemItem*>(getTree()->getLastSelectedItem());
  if (!inside || !selected || getTree()->getSelectionCount() != 1) return;
  const int code = event.getKey().code;
  if ((code != kKeyDown && code != kKeyUp) || selected->getType() == kFolderType) return;
  event.addParticipant(this);
  lookActivated(lookPath(*selected, *selected), selected);
}

void LookFileSystem::selectFile(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator);
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  Gui::TreeItem* match = nullptr;
  if (GuiComponents::FileSystemItem* folderItem = getFirstItem()->findItem(folder, -1, false)) {
    for (int i = 0; i < folderItem->getChildCount() && !match; ++i) {
      if (folderItem->getChild(i)->getText() == name) match = folderItem->getChild(i);
    }
  }
  if (match) {
    getTree()->selectItem(match, false, false);
  } else {
    getTree()->clearSelection();
  }
  demoLookSelected(path.find("Helpers/DemoLookFiles") != std::string::npos);
}

void LookFileSystem::clearLookSelection() {
  if (Gui::TreeItem* selected = getTree()->getLastSelectedItem()) getTree()->deselectItem(selected);
}

}  // namespace LMR
