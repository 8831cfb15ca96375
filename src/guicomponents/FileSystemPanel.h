#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "gui/Group.h"
#include "guicomponents/FileSystemItemOwner.h"

namespace Gui {
class KovaResource;
class Png;
class Tree;
class TreeItem;
}  // namespace Gui

namespace GuiComponents {

class FileSystemItem;
class FileSystemRootItem;
class FileSystemScanner;
class ImagePreviewThread;
class TreeViewSwitcher;

// The file browser: a framed panel with the drives, the home folder and the
// folders the application registers as a tree, filled on demand by the
// panel's scanner thread, with one row per entry (list mode) or a preview
// tile per clip, sequence or still (preview mode), switched in the title
// bar. The application derives its browsers from it: they configure and
// start the scanner and supply the preview thread.
class FileSystemPanel : public Gui::Group, public FileSystemItemOwner {
 public:
  // homeKey names the setting that holds the home folder.
  FileSystemPanel(Gui::Object* parent, const std::string& homeKey);
  ~FileSystemPanel() override;

  void setSize(int width, int height) override;

  // The window's built-in resource table; null without one. Taken when the
  // panel is made: the scanner asks for icons from its own thread, which
  // must not call into a window that may be going away.
  Gui::KovaResource* getResources() const { return resources; }
  // A tree icon of the resource table by its name; null when there is none.
  Gui::Png* getIcon(const std::string& name) override;
  // The thread that renders the preview tiles; null keeps text rows. Tiles
  // withdraw their requests from it when they go, so a deriving class that
  // owns the thread stops the scanner (getScanner()->stop()), which fills
  // the tree from its own thread, then clears the tree (getTree()->clear())
  // before the thread is destroyed.
  ImagePreviewThread* getPreviewThread() override = 0;
  // The item of a file (a sequence by its display name), opening and
  // scanning the folders on the way; select replaces the selection with it
  // (or clears it when there is none). Null when it is not found.
  virtual FileSystemItem* findFile(const std::string& filePath, bool select);
  // Whether the file's folder is in the tree and lists it; opens nothing.
  virtual bool containsFile(const std::string& filePath);
  // The file's row where its folder is in the tree and lists it, else null;
  // opens nothing.
  FileSystemItem* listedItem(const std::string& filePath);

  FileSystemRootItem* getFirstItem() const;
  // Adds an item of the application to the root level at index (-1
  // appends); it survives drive refreshes and refresh.
  void registerItem(FileSystemItem* item, int index);
  // Rebuilds the tree: settings, home folder and drives read anew, the
  // registered items kept (collapsed and unscanned). Waits for the scanner.
  void refresh();
  void resetRootItem();

  Gui::Tree* getTree() const override { return tree.get(); }
  FileSystemScanner* getScanner() const { return scanner.get(); }
  TreeViewSwitcher* getSwitcher() const { return switcher.get(); }
  bool isPreviewMode() const override;
  const std::string& getHomeKey() const { return homeKey; }

  void requestScan(FileSystemItem* item, const std::string& path, bool recursive, bool wait) override;
  bool isScanQueued(const FileSystemItem* item) const override;
  void withdrawScans(const FileSystemItem* item) override;
  void reportClick(FileSystemItem* item) override { itemClicked(item); }
  void reportDoubleClick(FileSystemItem* item) override { itemDoubleClicked(item); }
  void reportContextMenu(const std::vector<Gui::TreeItem*>& items, int x, int y) override {
    contextMenuRequested(items, x, y);
  }

  // Right click: the items concerned and the window position of the click.
  boost::signals2::signal<void(const std::vector<Gui::TreeItem*>&, int, int)> contextMenuRequested;
  // Double click on the last selected item.
  boost::signals2::signal<void(FileSystemItem*)> itemDoubleClicked;
  // Any other button pressed on an item.
  boost::signals2::signal<void(FileSystemItem*)> itemClicked;

 private:
  void onViewTypeChanged(int viewType);
  void onDrivesChanged();
  void connectDriveListener();

  std::string homeKey;
  Gui::KovaResource* resources;
  std::vector<std::pair<FileSystemItem*, int>> registeredItems;
  std::unique_ptr<TreeViewSwitcher> switcher;
  std::unique_ptr<Gui::Tree> tree;
  std::unique_ptr<FileSystemScanner> scanner;
  // Read by rows laid out on the scanner thread.
  std::atomic<bool> previewMode{false};
  // Forwards the application's drives-changed notification while connected.
  boost::signals2::scoped_connection driveListener;
};

}  // namespace GuiComponents
