#pragma once

#include <boost/signals2/signal.hpp>
#include <string>

#include "guicomponents/FileSystemPanel.h"

namespace Gui {
class KeyEvent;
class TreeItem;
}  // namespace Gui

namespace GuiComponents {
class FileSystemItem;
}

namespace LMR {

// The look library: the file browser of the user's look folder (setting
// "FileBrowser.LookDirectory") listing look files in preview mode, with the
// built-in demo looks as the first row. Choosing a look file (a click, or
// Up and Down with the pointer over the panel) reports it. GUI thread only.
class LookFileSystem : public GuiComponents::FileSystemPanel {
 public:
  static constexpr const char* kDemoFolderName = "DemoLookFiles";
  static constexpr int kLookFileType = 6;
  static constexpr int kFolderType = 8;

  explicit LookFileSystem(Gui::Object* parent);
  ~LookFileSystem() override;

  void keyPressEvent(Gui::KeyEvent& event) override;
  // No look preview renderer yet: the looks are listed as rows.
  GuiComponents::ImagePreviewThread* getPreviewThread() override { return nullptr; }

  // The library folder (the root item's home folder).
  std::string getLibraryDirectory() const;
  // Selects the row of a loaded look file (clears the selection when it is
  // not listed) and reports whether it is a demo look.
  void selectFile(const std::string& path);
  void clearLookSelection();
  GuiComponents::FileSystemItem* getDemoFolderItem() const { return mDemoFolder; }

  boost::signals2::signal<void(const std::string& path, GuiComponents::FileSystemItem* item)> lookActivated;
  boost::signals2::signal<void()> previewSourceRequested;
  boost::signals2::signal<void(Gui::TreeItem* item)> selectionCleared;
  boost::signals2::signal<void(bool demo)> demoLookSelected;

 private:
  void lookClickedSlot(GuiComponents::FileSystemItem* item);

  GuiComponents::FileSystemItem* mDemoFolder;
};

}  // namespace LMR
