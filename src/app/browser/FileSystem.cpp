/*
 * Shows the clips under the home folder as a tree and turns clicks, arrow keys and menu choices
 * into requests that other code answers. A scanner with its own thread fills the rows, while the
 * handlers here only read them. Clicks and Up or Down both end in itemActivated, sent from here
 * for rows that are not folders; a clip's embedded look goes out through clipLookRequested
 * instead. Teardown runs against the flow: handlers are cut first, then the scanner stops, then
 * the rows go while the preview thread still lives.
 */
#include "app/browser/FileSystem.h"

#include "app/browser/ImagePreviewThread.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "gui/Application.h"
#include "gui/ContextMenu.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/MenuItem.h"
#include "gui/Settings.h"
#include "gui/Tree.h"
#include "gui/Window.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemListing.h"
#include "guicomponents/FileSystemScanner.h"

namespace LMR {

namespace {

// The panel is built on this key and preferencesChangedSlot compares against it, so both follow
// one setting; WindowPreferences checks the folder under the same text.
constexpr const char* kHomeKey = "FileBrowser.HomeDirectory";

}  // namespace

FileSystem::FileSystem(Gui::Object* parent, ImagePreviewThread* previewThread)
    : GuiComponents::FileSystemPanel(parent, kHomeKey), mPreviewThread(previewThread) {
  mName = "LMR File System";
  GuiComponents::FileSystemScanner* scanner = getScanner();
  // The filters are set before start, so that the first scan already runs with them.
  scanner->setShowDpx(true);
  scanner->setShowMxfType1(false);
  scanner->setShowMxfProRes(false);
  scanner->setExtensions(Clips::ClipReaderRegistry::extensions());
  scanner->start();
  setTitle("File Browser", 0, 0, 0);
  // One handler serves both signals, so a double click asks for nothing that a single click does
  // not.
  auto clicked = [this](GuiComponents::FileSystemItem* item) { itemClickedSlot(item); };
  mConnections.emplace_back(itemDoubleClicked.connect(clicked));
  mConnections.emplace_back(itemClicked.connect(clicked));
  mConnections.emplace_back(contextMenuRequested.connect(
      [this](const std::vector<Gui::TreeItem*>& items, int x, int y) { contextMenuSlot(items, x, y); }));
  // The hub passes on other kinds of notification too, so the cast picks out the one that matters
  // here. The handler captures this, which is why its connection is kept and cut with the others.
  mConnections.emplace_back(Notifications::Hub::instance().connect(
      [this](boost::shared_ptr<Notifications::Notification> notification) {
        if (dynamic_cast<const PreferencesChanged*>(notification.get())) preferencesChangedSlot();
      }));
}

FileSystem::~FileSystem() {
  mConnections.clear();
  itemActivated.disconnect_all_slots();
  // The scanner fills items of the tree from its own thread: it ends before
  // the items go, or a scan in progress writes into deleted rows.
  getScanner()->stop();
  // The tiles withdraw their requests from the preview thread as they go.
  getTree()->clear();
}

GuiComponents::ImagePreviewThread* FileSystem::getPreviewThread() { return mPreviewThread; }

void FileSystem::setShowImageSequences(int mode) { getScanner()->setShowImageSequences(mode == 1); }

void FileSystem::itemClickedSlot(GuiComponents::FileSystemItem* item) {
  // A folder only opens or closes in the tree.
  if (item->getType() != GuiComponents::kFolderItem) itemActivated(item);
}

// The panel handles the key first, so the selection read afterwards is the row stepped onto, not
// the one left.
void FileSystem::keyPressEvent(Gui::KeyEvent& event) {
  GuiComponents::FileSystemPanel::keyPressEvent(event);
  if (!event.isInside(this)) return;
  Gui::Tree* tree = getTree();
  auto* last = dynamic_cast<GuiComponents::FileSystemItem*>(tree->getLastSelectedItem());
  if (!last) return;
  const std::uint8_t code = event.getKey().code;
  if (code != Gui::Key::Up && code != Gui::Key::Down) return;
  // Extending the selection over several rows opens nothing, and neither does stepping onto a
  // folder.
  if (tree->getSelectionCount() != 1 || last->getType() == GuiComponents::kFolderItem) return;
  event.addParticipant(this);
  itemActivated(last);
}

// The menu acts on the first selected row alone, however many are selected. An empty selection or
// a row of another type gets no menu.
void FileSystem::contextMenuSlot(const std::vector<Gui::TreeItem*>& items, int x, int y) {
  auto* item = items.empty() ? nullptr : dynamic_cast<GuiComponents::FileSystemItem*>(items.front());
  if (!item) return;
  const int type = item->getType();
  if (type != GuiComponents::kDpxItem && type != GuiComponents::kFolderItem &&
      type != GuiComponents::kQuickTimeItem) {
    return;
  }
  // The menu deletes itself when it closes.
  auto* menu = new Gui::ContextMenu(mWindow);
  if (type == GuiComponents::kFolderItem) {
    menu->addItem("Refresh and Open", "", 0)->activated.connect([this, item] { refreshAndOpen(item); });
    menu->addSeparator();
  }
  if (type == GuiComponents::kQuickTimeItem) {
    menu->addItem("Open look embedded in " + item->getText(), "", 0)->activated.connect([this, item] {
      openClipLook(item);
    });
    menu->addSeparator();
  }
  menu->addItem("Show in File Manager", "", 0)->activated.connect([this, item] { showInExplorer(item); });
  menu->popup(x, y);
}

// Looks the menu up among the window's children each time: a stored pointer would dangle once the
// menu had deleted itself. One that has closed but is still a child is passed over.
Gui::ContextMenu* FileSystem::getContextMenu() const {
  for (Gui::Object* child : mWindow->getChildren()) {
    auto* menu = dynamic_cast<Gui::ContextMenu*>(child);
    if (menu && menu->isOpen()) return menu;
  }
  return nullptr;
}

// For a clip's row the path is the folder that holds it: "/media/a" and "b.mov" give
// "/media/a/b.mov".
void FileSystem::openClipLook(GuiComponents::FileSystemItem* item) {
  clipLookRequested(item->getPath() + "/" + item->getText());
}

void FileSystem::refreshAndOpen(GuiComponents::FileSystemItem* item) { item->expand(true, true, false); }

void FileSystem::showInExplorer(GuiComponents::FileSystemItem* item) {
  mApplication->showInFileBrowser(fileManagerPath(item->getType(), item->getPath(), item->getText()));
}

// In "shot_[0001-0100].dpx" the brackets stand at 5 and 15 and the dash at 10, so the pieces
// "shot_", "0001" and ".dpx" join to "shot_0001.dpx". Searching from the right leaves earlier
// brackets in the name alone.
std::string FileSystem::fileManagerPath(int type, const std::string& folder, const std::string& text) {
  if (type == GuiComponents::kFolderItem) return folder;
  std::string name = text;
  const size_t open = text.rfind('[');
  const size_t close = text.rfind(']');
  if (type == GuiComponents::kDpxItem && open != std::string::npos && close != std::string::npos && close > open) {
    const size_t dash = text.rfind('-');
    // Only a range "[first-last]" names a first frame; a single frame whose
    // name holds brackets is shown as it is.
    if (dash != std::string::npos && dash > open && dash < close) {
      // The frames keep the suffix of the row: on Linux "shot_0001.DPX" and
      // "shot_0001.dpx" are different files.
      name = text.substr(0, open) + text.substr(open + 1, dash - open - 1) + text.substr(close + 1);
    }
  }
  return folder + "/" + name;
}

void FileSystem::preferencesChangedSlot() {
  const std::string current = getFirstItem()->getHomePath();
  // The current folder is the fallback, so a setting that was never stored counts as unchanged and
  // the tree is not rebuilt.
  const std::string wanted = mApplication->getSettings()->getString(kHomeKey, current);
  if (wanted == current) return;
  refresh();
  getTree()->updateScrollbar();
}

}  // namespace LMR
