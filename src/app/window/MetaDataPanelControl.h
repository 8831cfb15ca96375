#pragma once

#include <boost/signals2/signal.hpp>
#include <memory>
#include <string>

namespace Gui {
class Object;
}

namespace LMR {

class ClipState;
class LookPanel;
class MainMenu;
class MetaDataPanel;
class MetaDataThread;
class PlaybackThread;
class Viewer;
class ViewerToolbar;

// The metadata panel in the main window with its worker: the panel is made
// hidden, shown over the bottom of the viewer on request, and hidden again
// when the clip has no metadata or the look panel takes its place. The
// worker turns what the playback thread posts (the frame's camera header
// with the clip's metadata) into the panel's rows.
class MetaDataPanelControl {
 public:
  // What the panel's showing and hiding touches; it lives as long as the
  // window does.
  struct Parts {
    Viewer& viewer;
    const ClipState& clipState;
    MainMenu& menu;
    LookPanel& lookPanel;
    ViewerToolbar& viewerToolbar;
  };

  // The panel is the window's child, laid out by the window; the playback
  // thread posts to the worker from now on.
  MetaDataPanelControl(Gui::Object& window, PlaybackThread& playback, const Parts& parts);
  ~MetaDataPanelControl();
  MetaDataPanelControl(const MetaDataPanelControl&) = delete;
  MetaDataPanelControl& operator=(const MetaDataPanelControl&) = delete;

  // Shows the panel over the bottom of the viewer (hiding the look panel)
  // or hides it; without metadata, or over the reference image, says there
  // is none.
  void toggle();
  void hide();
  // Once nothing posts to the worker any more.
  void stopThread();

  MetaDataPanel* getPanel() const { return mPanel.get(); }
  MetaDataThread* getThread() const { return mThread.get(); }

  // A notice over the viewer: the clip on show has no metadata to show.
  boost::signals2::signal<void(const std::string& text)> noticeRequested;

 private:
  // The window lays its panels out anew at its size.
  void layOutWindow();

  Gui::Object& mWindow;
  const Parts mParts;
  std::unique_ptr<MetaDataPanel> mPanel;
  // Declared after the panel, so it goes before the panel its rows are for.
  std::unique_ptr<MetaDataThread> mThread;
};

}  // namespace LMR
