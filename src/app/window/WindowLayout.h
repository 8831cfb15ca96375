#pragma once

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
    Gui::Splitter& splitter;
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

  // The window whose client area is laid out; a drag of the splitter moves
  // the column.
  WindowLayout(Gui::Object& window, const Parts& parts);
  ~WindowLayout();
  WindowLayout(const WindowLayout&) = delete;
  WindowLayout& operator=(const WindowLayout&) = delete;

  // The layout of the current full-screen mode for a client area of that
  // size.
  void layoutChildren(int width, int height);
  // Cycles through the three modes.
  void toggleFullScreen();
  // Keeps the left column between 300 and the window width - 850 pixels.
  void splitterMoved(Gui::Splitter& splitter, int x);
  void placeViewerInfoOverlay();

  int getFullScreenMode() const { return mFullScreenMode; }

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
  const Parts mParts;
  int mFullScreenMode = 0;
  // Where the user last dragged the splitter; 0 until then.
  int mDraggedSplitterX = 0;
};

}  // namespace LMR
