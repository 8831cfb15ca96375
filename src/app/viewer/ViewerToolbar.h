#pragma once

#include <array>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>

#include "app/viewer/ViewerSnapshots.h"
#include "gui/Object.h"
#include "gui/Xy.h"

namespace Gui {
class Button;
class GuiMessageBox;
class Label;
class Png;
class KovaResource;
}  // namespace Gui

namespace Clips {
struct ClipInfo;
}

namespace GuiComponents {
class SqueezeSelector;
}

namespace Tobel {
template <class T>
class img;
}

namespace LMR {

class LookModel;
class Viewer;

// The strip of controls under the application viewer: zoom percentage and
// zoom buttons, the squeeze selector, pixel picker and snapshot buttons, the
// look editor and metadata toggles, the three display modes (NACRE, video,
// LOOK) and the look information button. It drives the viewer and switches
// look editing with the display mode. GUI thread only; applyClipSqueeze
// must be brought onto the GUI thread by its caller.
class ViewerToolbar : public Gui::Object {
 public:
  // What the display modes and the snapshots ask of the window besides the
  // viewer and the look.
  struct Parts {
    // What the player's reader read of the clip on show; null before one
    // opens.
    std::function<std::shared_ptr<const Clips::ClipInfo>()> openedClipInfo;
    // Whether a demo look keeps look editing off.
    std::function<bool()> isLookLocked;
    // The look file's name without its folder; empty for an untitled look.
    std::function<std::string()> snapshotBaseName;
  };

  // The toolbar is the window's child.
  ViewerToolbar(Viewer& viewer, Gui::Object& window, LookModel& lookModel, Parts parts);
  ~ViewerToolbar() override;

  void setSize(int width, int height) override;
  // The narrowest toolbar that shows every control.
  int getNeededWidth() const;
  void keyPressEvent(Gui::KeyEvent& event) override;
  void drawEvent() override;

  void enableDisplayModes();
  void enableAllDisplayModes();
  void lockDisplayModes();
  // A clip sets the viewer's NACRE view anew, so NACRE gives way to the
  // look display and the buttons say what the viewer shows; a look hidden
  // with LOOK off stays hidden, its editor off, until LOOK is pressed. A
  // locked clip keeps the buttons and the editor off.
  void resetDisplayModes(bool locked);
  void applyDisplayMode();
  void setLookInformationButton(bool alert);
  // The look editor button says whether the look panel is shown.
  void setLookEditorShown(bool shown);
  void updateZoomWarning();
  // A name that is not one of the target colour spaces changes nothing.
  void setTargetColorSpace(const std::string& name);
  void applyClipSqueeze(bool anamorphic, double factor);
  void setSqueezeButton(double factor);

  void showLookDisplay();
  void showNacreDisplay();
  void showVideoDisplay();
  void switchToLookDisplay();
  void switchToVideoDisplay();
  // A new look replaced the hidden one: it is shown, as LOOK would.
  void returnToLookDisplay();
  // What LOOK does while the picture is shown without the look: the look
  // itself on screen again and every menu enabled. Nothing while it is shown.
  void showLookAgain();
  bool isLookActive() const { return mLookActive; }

  // Saves the viewer's picture with the look and without the display
  // calibration, desqueezed, as the file type the settings name ("DPX 10
  // Bit" or "JPEG"), under a path the user chooses. The button and 'p' run it.
  void takeSnapshot();
  // The same for the picture as the display shows it, calibration included
  // (JPEG), or for the image as it was loaded (DPX); no control runs it.
  void takeColorManagedSnapshot();
  // The box of the last failed snapshot, if any.
  Gui::GuiMessageBox* getMessageBox() const { return mMessageBox.get(); }

  Gui::Label* getZoomLabel() const { return mZoomLabel; }
  Gui::Button* getZoomOneToOneButton() const { return mZoomOneToOneButton; }
  Gui::Button* getZoomToFitButton() const { return mZoomToFitButton; }
  GuiComponents::SqueezeSelector* getSqueezeSelector() const { return mSqueezeSelector; }
  Gui::Button* getPixelPickerButton() const { return mPixelPickerButton; }
  Gui::Button* getSnapshotButton() const { return mSnapshotButton; }
  Gui::Button* getLookEditorButton() const { return mLookEditorButton; }
  Gui::Button* getMetaDataButton() const { return mMetaDataButton; }
  Gui::Button* getNacreButton() const { return mNacreButton; }
  Gui::Button* getLookButton() const { return mLookButton; }
  Gui::Button* getVideoButton() const { return mVideoButton; }
  Gui::Button* getLookInfoButton() const { return mLookInfoButton; }

  // Whether the zoom percentage is one the look information warns about.
  boost::signals2::signal<void(bool warn, int percent)> zoomWarningChanged;
  // At the end of switchToLookDisplay.
  boost::signals2::signal<void()> lookModeEntered;
  // A text for the viewer's overlay and how many seconds it stays.
  boost::signals2::signal<void(const std::string& text, double seconds)> overlayMessage;
  // Leaving the look display turns the look menus off; entering it turns
  // all menus on.
  boost::signals2::signal<void(bool enabled)> lookMenusEnabled;
  boost::signals2::signal<void(bool enabled)> menusEnabled;
  // The display mode allows look edits in the look panel, or not.
  boost::signals2::signal<void(bool enabled)> lookEditingChanged;

 private:
  Gui::Button* makeButton(Gui::Png* Gui::KovaResource::*skin, int states, const std::string& tooltip);
  Gui::Label* makeDivider();
  // The controls right of the zoom label, left to right.
  std::array<Gui::Object*, 15> row() const;
  int rowWidth() const;
  void setDisplayState(bool video, bool nacre, bool look);
  void setLookEditing(bool enabled);
  void showChannel(int mode, const std::string& text);
  void zoomChangedSlot(const Gui::Xy<double>& zoom);
  void pixelPickerButtonSlot();
  void nacreButtonSlot();
  void lookButtonSlot();
  void squeezeSelectedSlot(double factor);
  void saveViewerImage(bool colorManaged);
  void downloadSnapshotImage(bool colorManaged, bool dpx, Tobel::img<unsigned short>& image);
  std::string makeSnapshotRecord() const;
  ViewerSnapshots::Picture snapshotPicture(bool colorManaged) const;
  void showSnapshotFailure(const std::string& path, const std::string& detail);

  Viewer& mViewer;
  LookModel& mLookModel;
  const Parts mParts;
  Gui::Png* mBackground = nullptr;
  Gui::Label* mZoomLabel = nullptr;
  Gui::Button* mZoomInButton = nullptr;
  Gui::Button* mZoomOutButton = nullptr;
  Gui::Button* mZoomOneToOneButton = nullptr;
  Gui::Button* mZoomToFitButton = nullptr;
  GuiComponents::SqueezeSelector* mSqueezeSelector = nullptr;
  Gui::Label* mDivider1 = nullptr;
  Gui::Button* mPixelPickerButton = nullptr;
  Gui::Button* mSnapshotButton = nullptr;
  Gui::Button* mLookEditorButton = nullptr;
  Gui::Button* mMetaDataButton = nullptr;
  Gui::Label* mDivider2 = nullptr;
  Gui::Button* mNacreButton = nullptr;
  Gui::Button* mLookButton = nullptr;
  Gui::Button* mVideoButton = nullptr;
  Gui::Label* mDivider3 = nullptr;
  Gui::Button* mLookInfoButton = nullptr;
  bool mLookActive = true;
  std::unique_ptr<Gui::GuiMessageBox> mMessageBox;
};

}  // namespace LMR
