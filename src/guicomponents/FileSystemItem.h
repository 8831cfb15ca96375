#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "gui/TaskItem.h"

namespace Gui {
class Tree;
}

namespace GuiComponents {

class FileSystemItemOwner;
class ImagePreviewElement;

// One row of the browser tree: a drive, a folder, a file, a clip or a frame
// sequence. A folder item is filled by the panel's scanner when it is opened
// and shows the scan's progress bar, which cancels the scan when clicked. In
// preview mode clips, sequences, stills and looks draw a preview tile in a
// taller row. Presses, double clicks and right clicks become the panel's
// signals.
//
// The scanner thread creates items, sets their type, icon, text, path and
// flags and appends them; everything else runs on the GUI thread.
class FileSystemItem : public Gui::TaskItem {
 public:
  // Row heights in list mode and of tiled rows in preview mode.
  static constexpr int kListRowHeight = 20;
  static constexpr int kPreviewRowHeight = 100;

  explicit FileSystemItem(FileSystemItemOwner* panel);
  ~FileSystemItem() override;

  int drawItem(int x, int y, int width, int height, bool drawArrow) override;
  // byClick forces the scan of an item that is not the last selected one;
  // a non-zero extra makes the caller wait for the scan.
  void setExpanded(bool expanded, bool byClick, int extra) override;
  void mousePressEvent(int button, int x, int y, bool additive) override;
  void mouseDoubleClickEvent(int x, int y) override;
  void hoverMoveEvent(int x, int y) override;
  int getHeight() const override;

  // A FileItemType number; only folders (8) are expandable.
  int getType() const { return type; }
  void setType(int itemType);
  bool isScanned() const { return scanned; }
  void setScanned(bool value) { scanned = value; }
  bool isBroken() const { return broken; }
  void setBroken(bool value) { broken = value; }
  // Folders and drives: their own path. Files, clips and sequences: the
  // folder that lists them.
  std::string getPath() const { return path; }
  void setPath(const std::string& value) { path = value; }
  // The file, clip or sequence this row stands for: path, "/" and text.
  std::string getFullPath() const;
  // A fixed item survives every drive refresh.
  bool isFixed() const { return fixed; }
  void setFixed(bool value) { fixed = value; }
  bool isPresent() const { return present; }
  void setPresent(bool value) { present = value; }
  FileSystemItemOwner* getPanel() const { return panel; }
  // Null until the item is first drawn in preview mode.
  ImagePreviewElement* getTile() const { return tile.get(); }
  // When the item was made, that is when its folder was listed.
  std::filesystem::file_time_type getListedAt() const { return listedAt; }

  // The preview is asked for again at the next drawing (after a look was saved).
  void resetPreview();
  // Lists the folder again on the scanner thread; recursive also scans every
  // sub-folder. An item that is no folder, or whose scan runs, only reports
  // started and finished.
  void expand(bool recursive, bool ignored, bool wait);
  // The item of this subtree whose path equals path, searching depth levels
  // down (-1: no limit); with expand, every folder on the way whose path
  // occurs in path is opened and scanned first.
  FileSystemItem* findItem(const std::string& wanted, int depth, bool expandOnTheWay);

 protected:
  // The panel's tree, which the item lies in.
  Gui::Tree* mTree;

 private:
  bool isTiled() const;
  int drawRow(int x, int y, int width, int height, bool drawArrow);
  int drawTile(int x, int y, int width, int height);

  FileSystemItemOwner* panel;
  const std::filesystem::file_time_type listedAt = std::filesystem::file_time_type::clock::now();
  std::unique_ptr<ImagePreviewElement> tile;
  int type = 0;
  std::atomic<bool> scanned{false};
  std::string path;
  std::atomic<bool> broken{false};
  bool present = false;
  bool fixed = false;
  bool tileShown = false;
  Gui::Xy<int> tilePosition{0, 0};
};

// The invisible root of the browser tree: the "Home" folder (from the
// settings key, else the user's home folder) and one item per drive, which
// follow drives coming and going.
class FileSystemRootItem : public FileSystemItem {
 public:
  FileSystemRootItem(FileSystemItemOwner* panel, const std::string& homeKey);
  ~FileSystemRootItem() override;

  std::string getHomePath() const { return homePath; }
  // One new folder item per mount point, handed to the callback.
  void enumerateDrives(const std::function<void(FileSystemItem*)>& callback);
  // Adds the new drives, removes the vanished ones (fixed items stay).
  void refreshDrives();

 private:
  void addHome();

  std::string homePath;
};

}  // namespace GuiComponents
