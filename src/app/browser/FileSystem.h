#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "guicomponents/FileSystemPanel.h"

namespace Gui {
class ContextMenu;
class TreeItem;
}  // namespace Gui

namespace LMR {

class ImagePreviewThread;

// The clip browser, "File Browser": the file-system panel listing QuickTime,
// MXF and DPX material, which opens a clip when it is clicked, double-clicked
// or stepped onto with Up or Down, and offers "Show in File Manager",
// "Refresh and Open" (folders) and "Open look embedded in " (QuickTime clips)
// on a right click.
class FileSystem : public GuiComponents::FileSystemPanel {
 public:
  // The preview thread renders the tiles; it must outlive the browser's tree
  // (null keeps text rows). The scanner starts at once.
  FileSystem(Gui::Object* parent, ImagePreviewThread* previewThread);
  ~FileSystem() override;

  void keyPressEvent(Gui::KeyEvent& event) override;
  GuiComponents::ImagePreviewThread* getPreviewThread() override;

  // 1 groups DPX and OpenEXR frames into sequences; any other value lists
  // them one file a row. The next scan of a folder uses it.
  void setShowImageSequences(int mode);
  // Rebuilds the tree when the home folder setting no longer names the
  // current home folder; a confirmed change of the preferences calls it.
  void preferencesChangedSlot();

  // The file the file manager is to select for an item: a sequence's first
  // frame (with the frames' own suffix), a file itself, a folder itself.
  static std::string fileManagerPath(int type, const std::string& folder, const std::string& text);

  // The window's open context menu, null when none is open. A popped-up
  // menu deletes itself when it closes.
  Gui::ContextMenu* getContextMenu() const;

  // The clip to open.
  boost::signals2::signal<void(GuiComponents::FileSystemItem*)> itemActivated;
  // "Open look embedded in ": the QuickTime clip whose look is to replace
  // the current one.
  boost::signals2::signal<void(const std::string& clipPath)> clipLookRequested;

 private:
  void itemClickedSlot(GuiComponents::FileSystemItem* item);
  void contextMenuSlot(const std::vector<Gui::TreeItem*>& items, int x, int y);
  void openClipLook(GuiComponents::FileSystemItem* item);
  void refreshAndOpen(GuiComponents::FileSystemItem* item);
  void showInExplorer(GuiComponents::FileSystemItem* item);

  ImagePreviewThread* mPreviewThread;
  std::vector<boost::signals2::scoped_connection> mConnections;
};

}  // namespace LMR
