#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "guicomponents/FileSystemPanel.h"

namespace Gui {
class GuiMessageBox;
class KeyEvent;
class TimerWindows;
class TreeItem;
}  // namespace Gui

namespace GuiComponents {
class FileSystemItem;
}

namespace LMR {

namespace Notifications {
class Notification;
}

// The look library: the file browser of the user's look folder (setting
// "FileBrowser.LookDirectory") listing look files in preview mode, with the
// built-in demo looks as the first row. Choosing a look file (a click, or
// Up and Down with the pointer over the panel) reports it. F2 over a
// selected look of the user's folder renames it in place. GUI thread only.
class LookFileSystem : public GuiComponents::FileSystemPanel {
 public:
  static constexpr const char* kDemoFolderName = "DemoLookFiles";
  static constexpr int kLookFileType = 6;
  static constexpr int kFolderType = 8;
  // Look files with longer names (extension included) are not recognised by
  // the camera.
  static constexpr std::size_t kCameraNameLimit = 32;

  explicit LookFileSystem(Gui::Object* parent);
  ~LookFileSystem() override;

  void keyPressEvent(Gui::KeyEvent& event) override;
  // The look preview thread the window gave; null (text rows) until then.
  GuiComponents::ImagePreviewThread* getPreviewThread() override;
  // The thread must outlive the library's tree.
  void setPreviewThread(GuiComponents::ImagePreviewThread* previewThread) { mPreviewThread = previewThread; }

  // The library folder (the root item's home folder).
  std::string getLibraryDirectory() const;
  // Selects the row of a loaded look file (clears the selection when it is
  // not listed) and reports whether it is a demo look.
  void selectFile(const std::string& path);
  // No row selected, and none to be once a listing is done.
  void deselectAll();
  void clearLookSelection();
  // Every tile asks for its preview again, then the window lays itself out.
  void rescan();
  // Lists the folder of the selected row again (the row itself when it is a
  // folder); nothing without a selection.
  void rescanSelectedFolder();
  // Rows follow their files: a look file whose size or time of change
  // differs from what its tile was made of gets its tile anew, and the row
  // of a file gone from the disk goes. The library does it every second and
  // when a look file of it is loaded.
  void followFiles();
  // Rebuilds the tree when the look folder setting names another folder.
  void preferencesChangedSlot();
  GuiComponents::FileSystemItem* getDemoFolderItem() const { return mDemoFolder; }
  // Whether the library asked for a new preview source since the last call.
  bool takePreviewSourceRequest();

  // The right-click menu for the first of the items at window position (x, y):
  // a look offers a new preview source, a folder a new scan, both the file
  // manager.
  void contextMenuSlot(const std::vector<Gui::TreeItem*>& items, int x, int y);

  // Opens the in-place editor of a look of the user's folder; demo looks and
  // other rows are not renamed.
  void beginRename(GuiComponents::FileSystemItem* item);
  // Ends a pending rename of the edited row (the tree's renamed item) with
  // its text: ".kvl" is added when the name has no look extension; a name
  // with '/' or "..", one an existing file has, or a failed move keeps the
  // old name and says why. A name longer than the camera reads is renamed
  // all the same, with a warning.
  void commitRename(Gui::TreeItem* edited);
  bool isRenamePending() const { return mRenamePending; }
  Gui::GuiMessageBox* getMessageBox() const { return mMessageBox.get(); }
  // Moves the file to the new name in the same folder, never over an
  // existing file; the error text, empty on success.
  static std::string renameLookFile(const std::string& oldPath, const std::string& newName);

  boost::signals2::signal<void(const std::string& path, GuiComponents::FileSystemItem* item)> lookActivated;
  boost::signals2::signal<void()> previewSourceRequested;
  boost::signals2::signal<void(Gui::TreeItem* item)> selectionCleared;
  boost::signals2::signal<void(bool demo)> demoLookSelected;
  // The new path of the selected look after a rename.
  boost::signals2::signal<void(const std::string& path)> lookRenamed;

 private:
  void lookClickedSlot(GuiComponents::FileSystemItem* item);
  void notificationSlot(const boost::shared_ptr<Notifications::Notification>& notification);
  void menuActionSlot(GuiComponents::FileSystemItem* item);
  void showInFileManager(GuiComponents::FileSystemItem* item);
  void cancelRename();
  void showNameMessage(const std::string& text);
  bool isDemoLook(const GuiComponents::FileSystemItem& item) const;
  void scheduleFollowing();
  void selectAfterListing();
  GuiComponents::FileSystemItem* folderItemOf(const std::string& path) const;
  Gui::TreeItem* rowOf(const std::string& path) const;
  bool isListing(const GuiComponents::FileSystemItem& folder) const;

  GuiComponents::FileSystemItem* mDemoFolder;
  GuiComponents::ImagePreviewThread* mPreviewThread = nullptr;
  std::unique_ptr<Gui::GuiMessageBox> mMessageBox;
  GuiComponents::FileSystemItem* mRenameItem = nullptr;
  std::string mRenameOldPath;
  bool mRenamePending = false;
  bool mPreviewSourcePending = false;
  struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool operator==(const FileStamp& other) const = default;
  };
  // The listed look files as their rows last showed them, by path.
  std::map<std::string, FileStamp> mRowStamps;
  // The look file to select once its folder's listing is done.
  std::string mSelectionAfterListing;
  std::unique_ptr<Gui::TimerWindows> mFollowTimer;
  // Expires with the library, so that a pass posted by the timer never
  // reaches a destroyed one.
  std::shared_ptr<LookFileSystem*> mAlive;
  std::vector<boost::signals2::scoped_connection> mConnections;
};

}  // namespace LMR
