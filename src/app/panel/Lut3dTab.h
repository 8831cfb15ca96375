#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"

namespace Gui {
class Button;
}

namespace LMR {

class Custom3dLutTab;
class LookModel;
class VideoParameterTab;

// The look panel's second page: two image buttons on the left switch the
// look between a user 3D LUT and the video look; beside them either the
// custom 3D LUT page or the video look parameters. Which one shows follows
// the look model, through the look panel. Only the video look sliders'
// finished edits come out of editFinished. GUI thread only.
class Lut3dTab : public Gui::Object {
 public:
  Lut3dTab(Gui::Object* parent, LookModel& model);
  ~Lut3dTab() override;

  void setSize(int width, int height) override;
  void setUserLutButtonEnabled(bool enabled);
  void setVideoLookButtonEnabled(bool enabled);
  // Checks the buttons for the mode; the user-LUT mode also refreshes the
  // custom 3D LUT page and lays the tab out again.
  void showUserLutMode(bool on);
  void showVideoLookPage(bool video);
  void setEditingEnabled(bool enabled);

  void onUserLutClicked();
  void onVideoLookClicked();

  Gui::Button& getUserLutButton() { return *mUserLutButton; }
  Gui::Button& getVideoLookButton() { return *mVideoLookButton; }
  VideoParameterTab& getVideoParameterTab() { return *mVideoParameterTab; }
  Custom3dLutTab& getCustom3dLutTab() { return *mCustom3dLutTab; }

  boost::signals2::signal<void(std::string)> editFinished;
  // A failed mode switch and the custom 3D LUT page's messages.
  boost::signals2::signal<void(const std::string&)> messageBoxRequested;

 private:
  void forwardEditFinished(const std::string& text);

  LookModel* mLookModel;
  std::unique_ptr<Gui::Button> mUserLutButton;
  std::unique_ptr<Gui::Button> mVideoLookButton;
  std::unique_ptr<VideoParameterTab> mVideoParameterTab;
  std::unique_ptr<Custom3dLutTab> mCustom3dLutTab;
};

}  // namespace LMR
