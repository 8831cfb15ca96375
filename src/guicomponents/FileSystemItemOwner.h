#pragma once

#include <string>
#include <vector>

namespace Gui {
class Png;
class Tree;
class TreeItem;
}  // namespace Gui

namespace GuiComponents {

class FileSystemItem;
class ImagePreviewThread;

// What the items of a file browser and its scanner ask of the panel they
// belong to: the tree the items are rows of, the scans of their folders,
// whether rows show preview tiles and who renders them, the icons, and the
// user's clicks to pass on. The panel implements it, so that items and
// scanner need not know the panel.
class FileSystemItemOwner {
 public:
  virtual Gui::Tree* getTree() const = 0;
  virtual Gui::Png* getIcon(const std::string& name) = 0;
  virtual bool isPreviewMode() const = 0;
  // Null keeps text rows.
  virtual ImagePreviewThread* getPreviewThread() = 0;

  virtual void requestScan(FileSystemItem* item, const std::string& path, bool recursive, bool wait) = 0;
  virtual bool isScanQueued(const FileSystemItem* item) const = 0;
  // Nothing once the panel has no scanner.
  virtual void withdrawScans(const FileSystemItem* item) = 0;

  virtual void reportClick(FileSystemItem* item) = 0;
  virtual void reportDoubleClick(FileSystemItem* item) = 0;
  virtual void reportContextMenu(const std::vector<Gui::TreeItem*>& items, int x, int y) = 0;

 protected:
  ~FileSystemItemOwner() = default;
};

}  // namespace GuiComponents
