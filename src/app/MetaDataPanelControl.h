#pragma once

#include <memory>

namespace LMR {

class MainWindow;
class MetaDataPanel;
class MetaDataThread;

// The metadata panel in the main window with its worker: the panel is made
// hidden, shown over the bottom of the viewer on request, and hidden again
// when the clip has no metadata or the look panel takes its place. The
// worker turns what the playback thread posts (the frame's camera header
// with the clip's metadata) into the panel's rows.
class MetaDataPanelControl {
 public:
  // The panel is the window's child; the playback thread posts to the
  // worker from now on.
  explicit MetaDataPanelControl(MainWindow& window);
  ~MetaDataPanelControl();
  MetaDataPanelControl(const MetaDataPanelControl&) = delete;
  MetaDataPanelControl& operator=(const MetaDataPanelControl&) = delete;

  // The viewer toolbar's metadata button toggles the panel.
  void connectToggle();
  // Shows the panel over the bottom of the viewer (hiding the look panel)
  // or hides it; without metadata, or over the reference image, says there
  // is none.
  void toggle();
  void hide();
  // Once nothing posts to the worker any more.
  void stopThread();

  MetaDataPanel* getPanel() const { return mPanel.get(); }
  MetaDataThread* getThread() const { return mThread.get(); }

 private:
  MainWindow& mWindow;
  std::unique_ptr<MetaDataPanel> mPanel;
  // Declared after the panel, so it goes before the panel its rows are for.
  std::unique_ptr<MetaDataThread> mThread;
};

}  // namespace LMR
