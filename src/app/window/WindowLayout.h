#pragma once

#include <memory>
#include <optional>

namespace Gui {
class Object;
class Splitter;
}  // namespace Gui

namespace LMR {

class FileSystem;
class LookLibrary;
class LookPanel;
class MainMenu;
class MetaDataPanel;
class PlayerToolbar;
class Viewer;
class ViewerInfoOverlay;
class ViewerToolbar;
class WindowDialogs;
class WindowHeader;

// Where the panels of the main window sit in each full-screen mode: 0 the
// normal layout, 1 the viewer with its toolbars, 2 the viewer only. It owns
// the splitter between the browser column and the viewer and remembers
// where the user last dragged it.
class WindowLayout {
 public:
  // The panels the layout moves; they live as long as the window does.
  struct Parts {
    MainMenu& menu;
    WindowHeader& header;
    FileSystem& clipBrowser;
    LookLibrary& lookLibrary;
    ViewerToolbar& viewerToolbar;
    Viewer& viewer;
    PlayerToolbar& playerToolbar;
    ViewerInfoOverlay& infoOverlay;
    LookPanel& lookPanel;
    MetaDataPanel& metaDataPanel;
    WindowDialogs& dialogs;
  };

  // The window whose client area is laid out.
  explicit WindowLayout(Gui::Object& window);
  ~WindowLayout();
  WindowLayout(const WindowLayout&) = delete;
  WindowLayout& operator=(const WindowLayout&) = delete;

  // The splitter is the window's child; a drag moves the column.
  void createSplitter();
  // Until then a layout only takes the size.
  void connect(const Parts& parts);
  // The layout of the current full-screen mode for a client area of that
  // size.
  void layoutChildren(int width, int height);
  // Cycles through the three modes.
  void toggleFullScreen();
  // Keeps the left column between 300 and the window width - 850 pixels.
  void splitterMoved(Gui::Splitter& splitter, int x);
  void placeViewerInfoOverlay();

  int getFullScreenMode() const { return mFullScreenMode; }
  Gui::Splitter* getSplitter() const { return mSplitter.get(); }

 private:
  void layoutNormal(int width, int height);
  int columnWidth(int width) const;
  int neededViewerWidth() const;
  void placeLookPanel();
  void layoutViewerWithToolbars(int width, int height);
  void layoutViewerOnly(int width, int height);
  void hideBrowserColumn();
  void placeOverViewerBottom(Gui::Object& panel);
  void placeToolbarDialogs(int width);

  Gui::Object& mWindow;
  std::optional<Parts> mParts;
  std::unique_ptr<Gui::Splitter> mSplitter;
  int mFullScreenMode = 0;
  // Where the user last dragged the splitter; 0 until then.
  int mDraggedSplitterX = 0;
};

}  // namespace LMR
