/*
 * Builds the strip of controls for the viewer, lays them out in one row and turns clicks and keys
 * into calls on the viewer and the look model. Three display modes share the buttons: the look
 * display, NACRE, and video with the look hidden. Each mode change goes through setDisplayState,
 * which sets the three buttons and mLookActive together, and then sets look editing and the viewer
 * to match. Because setDisplayState also enables the buttons, code that locks them has to disable
 * them afterwards.
 */
#include "app/viewer/ViewerToolbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "app/look/LookModel.h"
#include "app/viewer/StretchedStrip.h"
#include "app/viewer/Viewer.h"
#include "base/LogFrontEnds.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyEvent.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/Png.h"
#include "gui/Settings.h"
#include "guicomponents/BuiltInImage.h"
#include "guicomponents/SqueezeSelector.h"
#include "sefra/Texture.h"

namespace LMR {

namespace {

constexpr double kViewerTooltipDelay = 1.5;
constexpr int kToolbarHeight = 34;
// The background's rounded ends; the controls stay between them.
constexpr int kEndWidth = 15;
// The gaps of the row: after the zoom label, after each control, and before the look information
// button. rowWidth and setSize must use them alike, or the row no longer ends where it was
// measured to end.
constexpr int kLabelGap = 10;
constexpr int kControlGap = 2;
constexpr int kInfoGap = 8;

// The skin is a pointer to a member of the resource class, so the table names an image without
// holding one; builtInImage looks it up when the skin is set.
struct ColorSpaceSkin {
  const char* name;
  Gui::Png* Gui::KovaResource::*skin;
};

const ColorSpaceSkin kColorSpaceSkins[] = {
    {"Rec. 709", &Gui::KovaResource::mButtonToolbar709LMR},
    {"Rec. 2020", &Gui::KovaResource::mButtonToolbar2020LMR},
    {"P3-DCI", &Gui::KovaResource::mButtonToolbarDCIP3LMR},
    {"P3-D65", &Gui::KovaResource::mButtonToolbarDCID65LMR},
    {"P3-D60", &Gui::KovaResource::mButtonToolbarDCID60LMR},
    {"Rec. 2100/PQ", &Gui::KovaResource::mButtonToolbar2100PQLMR},
    {"Rec. 2100/HLG", &Gui::KovaResource::mButtonToolbar2100HLGLMR},
};

// The squeeze factors in the order they are compared, with their selector
// entries.
struct SqueezeEntry {
  double factor;
  int index;
};
// The index is the entry's place in the selector, not its rank by size: 1.3 and 2.0 are entries 1
// and 2, while 1.25 is entry 3.
const SqueezeEntry kSqueezeEntries[] = {{1, 0},   {1.25, 3}, {1.3, 1}, {1.33, 4},
                                        {1.5, 5}, {1.65, 6}, {1.8, 7}, {2.0, 2}};

// The percentages the look information does not warn about.
bool isPlainZoom(int percent) { return percent == 50 || (percent >= 100 && percent <= 900 && percent % 100 == 0); }

constexpr const char* kFullRgbHint = "\nPress shift + 'f' to show full RGB image";

}  // namespace

ViewerToolbar::ViewerToolbar(Viewer& viewer, Gui::Object& window, LookModel& lookModel, Parts parts)
    : Gui::Object(&window, -1), mViewer(viewer), mLookModel(lookModel), mParts(std::move(parts)) {
  mName = "LMR Viewer Toolbar";
  // This handler and the one for zoomChanged use buttons that are created further down, so neither
  // signal may fire until the constructor has made them.
  mViewer.pixelPickerChanged.connect([this] { mPixelPickerButton->setChecked(mViewer.isPixelPickerEnabled() == 1); });
  mBackground = GuiComponents::builtInImage(*this, &Gui::KovaResource::mViewerToolbarImage);
  mZoomLabel = new Gui::Label(this);
  mZoomLabel->setText("100%");
  mViewer.zoomChanged.connect([this](const Gui::Xy<double>& zoom) { zoomChangedSlot(zoom); });
  mZoomLabel->adjustSize();

  mZoomInButton = makeButton(&Gui::KovaResource::mButtonToolbarZoomPlus, 0x13, "Zoom in [+]");
  mZoomInButton->clicked.connect([this](Gui::Control&) { mViewer.zoomIn(); });
  mZoomOutButton = makeButton(&Gui::KovaResource::mButtonToolbarZoomMinus, 0x13, "Zoom out [-]");
  mZoomOutButton->clicked.connect([this](Gui::Control&) { mViewer.zoomOut(); });
  mZoomOneToOneButton = makeButton(&Gui::KovaResource::mButtonToolbarZoom100, 0x1b, "Zoom 1:1 [1]");
  mZoomOneToOneButton->clicked.connect([this](Gui::Control&) { mViewer.zoomOneToOne(); });
  mZoomToFitButton = makeButton(&Gui::KovaResource::mButtonToolbarZoomFit, 0x1b, "Zoom to fit [0]");
  mZoomToFitButton->clicked.connect([this](Gui::Control&) { mViewer.zoomToFit(); });

  mSqueezeSelector = new GuiComponents::SqueezeSelector(this);
  mSqueezeSelector->setToolTip("Set Squeeze factor", kViewerTooltipDelay);
  mSqueezeSelector->factorSelected.connect([this](double factor) { squeezeSelectedSlot(factor); });
  mDivider1 = makeDivider();

  mPixelPickerButton = makeButton(&Gui::KovaResource::mButtonToolbarPicker, 0x9f, "Pixel picker");
  mPixelPickerButton->clicked.connect([this](Gui::Control&) { pixelPickerButtonSlot(); });
  mSnapshotButton = makeButton(&Gui::KovaResource::mButtonToolbarSnapshot, 0x13, "Take snapshot [p]");
  mSnapshotButton->clicked.connect([this](Gui::Control&) { takeSnapshot(); });
  mLookEditorButton =
      makeButton(&Gui::KovaResource::mButtonToolbarBrush, 0x1f, "Show Look Editor / Hide Look Editor [c]");
  mMetaDataButton = makeButton(&Gui::KovaResource::mButtonToolbarMetaData, 0x1f, "Show Metadata / Hide Metadata [m]");
  mDivider2 = makeDivider();

  mNacreButton = makeButton(&Gui::KovaResource::mButtonToolbarNacreLMR, 0x9f, "");
  mNacreButton->clicked.connect([this](Gui::Control&) {
    nacreButtonSlot();
    lookMenusEnabled(false);
  });
  mLookButton = makeButton(&Gui::KovaResource::mButtonToolbarLookLMR, 0x9f, "");
  mLookButton->clicked.connect([this](Gui::Control&) { lookButtonSlot(); });
  // Look and video both start checked, because the look display shows the look on top of the video
  // picture.
  mLookButton->setChecked(true);
  mVideoButton = makeButton(&Gui::KovaResource::mButtonToolbar709LMR, 0x9f, "");
  mVideoButton->setChecked(true);
  mVideoButton->clicked.connect([this](Gui::Control&) { switchToVideoDisplay(); });
  mVideoButton->setVisible(true);
  mDivider3 = makeDivider();

  mLookInfoButton = makeButton(&Gui::KovaResource::mIconInfoSmallGray, 0x01, "Show look information");
  // Has to agree with the checked look button: if it were false, the first click on LOOK would
  // show the look instead of hiding it.
  mLookActive = true;
  resize(100, mBackground ? mBackground->getHeight() : kToolbarHeight);
}

// Deletes the controls in the reverse order of their creation. The background image is not among
// them.
ViewerToolbar::~ViewerToolbar() {
  Gui::Object* children[] = {
      mLookInfoButton,  mDivider3,           mVideoButton,    mLookButton,        mNacreButton, mDivider2,
      mMetaDataButton,  mLookEditorButton,   mSnapshotButton, mPixelPickerButton, mDivider1,    mSqueezeSelector,
      mZoomToFitButton, mZoomOneToOneButton, mZoomOutButton,  mZoomInButton,      mZoomLabel};
  for (Gui::Object* child : children) delete child;
}

// The size is adjusted after the skin is set, since the row is laid out from the buttons' widths.
// An empty tooltip sets none, as for the three display mode buttons.
Gui::Button* ViewerToolbar::makeButton(Gui::Png* Gui::KovaResource::*skin, int states, const std::string& tooltip) {
  auto* button = new Gui::Button(this);
  button->setSkinStates(states);
  button->setSkin(GuiComponents::builtInImage(*this, skin));
  button->adjustSize();
  if (!tooltip.empty()) button->setToolTip(tooltip, kViewerTooltipDelay);
  return button;
}

Gui::Label* ViewerToolbar::makeDivider() {
  auto* divider = new Gui::Label(this);
  divider->setBackgroundImage(GuiComponents::builtInImage(*this, &Gui::KovaResource::mToolbarDivider),
                              Gui::LabelBase::Unscaled);
  divider->adjustSize();
  return divider;
}

// The controls between the zoom label and the look information button, from left to right.
// rowWidth and setSize both walk this list, so its order is the order on screen; setSize also
// relies on mDivider3 being the last.
std::array<Gui::Object*, 15> ViewerToolbar::row() const {
  return {mZoomInButton, mZoomOutButton,     mZoomOneToOneButton, mZoomToFitButton,  mSqueezeSelector,
          mDivider1,     mPixelPickerButton, mSnapshotButton,     mLookEditorButton, mMetaDataButton,
          mDivider2,     mNacreButton,       mVideoButton,        mLookButton,       mDivider3};
}

// From the zoom label to the look information button.
int ViewerToolbar::rowWidth() const {
  int width = mZoomLabel->getWidth() + kLabelGap;
  for (Gui::Object* child : row()) width += child->getWidth() + kControlGap;
  // The loop adds a control gap after the last divider too; it is taken off here and the wider
  // information gap put in its place.
  return width - kControlGap + kInfoGap + mLookInfoButton->getWidth();
}

// At exactly this width the row starts at 15 and ends 15 before the right edge, so it just fits
// between the rounded ends.
int ViewerToolbar::getNeededWidth() const { return rowWidth() + 2 * kEndWidth; }

// The start column leaves out some widths, so on a narrow toolbar the row
// would run past the right end: there it ends at the right end instead.
void ViewerToolbar::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  const int fixed = 34 + 4 * mZoomInButton->getWidth() + 2 * mNacreButton->getWidth() + mZoomLabel->getWidth() +
                    mDivider1->getWidth() + mDivider2->getWidth() + mDivider3->getWidth() +
                    mSnapshotButton->getWidth() + mLookEditorButton->getWidth() + mVideoButton->getWidth() +
                    mLookInfoButton->getWidth();
  // With a fixed part of 500 and a row width of 600, a toolbar 1000 wide gives min(250, 385) =
  // 250. At a width of 700 it gives min(100, 85) = 85, and the row ends at 685.
  const int x0 = std::min((mWidth - fixed) / 2, mWidth - kEndWidth - rowWidth());
  mZoomLabel->setPosition(x0, (mHeight - mZoomLabel->getHeight()) / 2 - 1, false);
  int x = x0 + mZoomLabel->getWidth() + kLabelGap;
  for (Gui::Object* child : row()) {
    const bool divider = child == mDivider1 || child == mDivider2 || child == mDivider3;
    child->setPosition(x, divider ? 6 : 3, false);
    x += child->getWidth() + kControlGap;
  }
  // Placed from the last divider and not from x, which already includes a control gap; this
  // matches the sum in rowWidth.
  mLookInfoButton->setPosition(mDivider3->getX(false) + mDivider3->getWidth() + kInfoGap, 9, false);
}

void ViewerToolbar::drawEvent() {
  Gui::Object::drawEvent();
  if (mBackground) drawStretchedStrip(*mBackground, mWidth, mHeight, 15, 20, 15);
}

void ViewerToolbar::keyPressEvent(Gui::KeyEvent& event) {
  // The base class sees the key first, and a key it accepts does nothing more here. Shift is let
  // through, because the channel keys are capital letters.
  Gui::Object::keyPressEvent(event);
  // Its keys are plain letters and digits: with Ctrl or Alt held they are
  // menu shortcuts (Ctrl+Shift+P exports the CDL, no snapshot).
  if (event.isAccepted() || (event.getModifiers() & (Gui::kModifierCtrl | Gui::kModifierAlt)) != 0) return;
  const char key = static_cast<char>(event.getKey().code);
  switch (key) {
    case '+':
      mViewer.zoomIn();
      break;
    case '-':
      mViewer.zoomOut();
      break;
    case '1':
      mViewer.zoomOneToOne();
      break;
    case '0':
      mViewer.zoomToFit();
      break;
    case 'R':
      showChannel(0, std::string("Showing Red Channel") + kFullRgbHint);
      break;
    case 'G':
      showChannel(1, std::string("Showing Green Channel") + kFullRgbHint);
      break;
    case 'B':
      showChannel(2, std::string("Showing Blue Channel") + kFullRgbHint);
      break;
    case 'F':
      // Mode 4 is the full RGB picture; modes 0 to 2 each show a single channel.
      showChannel(4, "Showing RGB image");
      break;
    case 'p':
      takeSnapshot();
      break;
    default:
      // The digit is the zoom factor, so '4' sets 4, which the label shows as 400 %. '0' and '1'
      // have their own cases above.
      if (key >= '2' && key <= '9') mViewer.setZoom(key - '0', true);
      break;
  }
}

void ViewerToolbar::showChannel(int mode, const std::string& text) {
  overlayMessage(text, 2.0);
  mViewer.setChannelMode(mode);
  mViewer.update();
}

void ViewerToolbar::zoomChangedSlot(const Gui::Xy<double>& zoom) {
  // The cast cuts off the fraction, so a zoom of 0.6667 reads 66 %.
  mZoomLabel->setText(std::to_string(static_cast<long long>(zoom.x * 100)) + " %");
  const bool hasImage = mViewer.getTexture().isCreated();
  mZoomOneToOneButton->setChecked(hasImage && zoom.x == 1.0);
  // The fit zoom is compared with a small tolerance, the 1:1 zoom exactly. Both buttons are
  // checked when the image fits at 1:1, and neither without an image.
  mZoomToFitButton->setChecked(hasImage && std::fabs(zoom.x - mViewer.getFitZoom()) < 1e-6);
  updateZoomWarning();
}

void ViewerToolbar::updateZoomWarning() {
  // Reads the number back from the label, so the warning can be refreshed without a zoom change.
  // atoi stops at the first character that is no digit, which suits both "66 %" and the initial
  // "100%".
  const int percent = std::atoi(mZoomLabel->getText().c_str());
  // The flag is true for percentages such as 66, 150 or 1000 and false for 50 and the full
  // hundreds from 100 to 900.
  zoomWarningChanged(!isPlainZoom(percent), percent);
}

// Enables the three buttons whatever their state was, and makes mLookActive follow the look
// button. It changes neither the viewer nor the look model.
void ViewerToolbar::setDisplayState(bool video, bool nacre, bool look) {
  for (Gui::Button* button : {mNacreButton, mLookButton, mVideoButton}) button->setEnabled(true);
  mVideoButton->setChecked(video);
  mNacreButton->setChecked(nacre);
  mLookButton->setChecked(look);
  mLookActive = look;
}

void ViewerToolbar::setLookEditing(bool enabled) { lookEditingChanged(enabled); }

void ViewerToolbar::showLookDisplay() {
  setDisplayState(true, false, true);
  setLookEditing(true);
  mViewer.nacreMode(false);
  // Editing was switched on above; a locked look takes it back, so this check has to come last.
  if (mParts.isLookLocked()) setLookEditing(false);
}

void ViewerToolbar::showNacreDisplay() {
  setDisplayState(false, true, false);
  setLookEditing(false);
  mViewer.nacreMode(true);
}

void ViewerToolbar::showVideoDisplay() {
  setDisplayState(true, false, false);
  setLookEditing(false);
  // Puts the look away in the model, which showNacreDisplay does not do; switchToLookDisplay
  // brings it back.
  mLookModel.hideLook();
  mViewer.nacreMode(false);
}

// Sets only the buttons and mLookActive to the look display; enableAllDisplayModes leaves the
// checked states as they are.
void ViewerToolbar::enableDisplayModes() { setDisplayState(true, false, true); }

void ViewerToolbar::enableAllDisplayModes() {
  for (Gui::Button* button : {mNacreButton, mLookButton, mVideoButton}) button->setEnabled(true);
}

void ViewerToolbar::lockDisplayModes() {
  setDisplayState(true, false, true);
  // Must follow setDisplayState, which has just enabled these buttons.
  for (Gui::Button* button : {mNacreButton, mLookButton, mVideoButton}) button->setEnabled(false);
}

// Leaves NACRE for the look display and then locks or unlocks the buttons. The lock comes after
// the switch, because the switch enables the buttons and may turn editing on.
void ViewerToolbar::resetDisplayModes(bool locked) {
  if (mNacreButton->isChecked()) {
    mLookActive = true;
    switchToLookDisplay();
    lookMenusEnabled(true);
  }
  for (Gui::Button* button : {mNacreButton, mLookButton, mVideoButton}) button->setEnabled(!locked);
  // A locked clip, or a look kept hidden (LOOK off), takes no edits.
  if (locked || !mLookActive) setLookEditing(false);
}

void ViewerToolbar::applyDisplayMode() {
  // Look is tested first because the look display has the video button checked as well; with video
  // tested first, the look would be hidden.
  if (mLookButton->isChecked()) {
    showLookDisplay();
  } else if (mNacreButton->isChecked()) {
    showNacreDisplay();
  } else if (mVideoButton->isChecked()) {
    showVideoDisplay();
  }
}

void ViewerToolbar::nacreButtonSlot() {
  // Has to come before showNacreDisplay, which unchecks the look button. From the video display
  // nothing is read, since that button is unchecked there.
  if (mLookButton->isChecked()) mLookModel.readLookData();
  showNacreDisplay();
}

// Toggles the look. The first click after the start finds mLookActive true and goes to the video
// display, the next one brings the look back. NACRE clears the flag too, so a click there also
// leads to the look display.
void ViewerToolbar::lookButtonSlot() {
  if (!mLookActive) {
    showLookAgain();
    return;
  }
  mLookActive = false;
  switchToVideoDisplay();
  lookMenusEnabled(false);
}

void ViewerToolbar::showLookAgain() {
  if (mLookActive) return;
  mLookActive = true;
  switchToLookDisplay();
  menusEnabled(true);
}

// Only a hidden look comes back from where LOOK off put it; under NACRE the
// look stays in force, and a look loaded meanwhile is the one to show.
void ViewerToolbar::switchToLookDisplay() {
  if (mLookModel.isLookHidden()) mLookModel.showLook();
  showLookDisplay();
  // Called last, when the buttons, the editing state and the viewer are already in the look
  // display.
  lookModeEntered();
}

void ViewerToolbar::switchToVideoDisplay() {
  showVideoDisplay();
  if (mParts.isLookLocked()) setLookEditing(false);
}

// Unlike switchToLookDisplay, this neither restores a hidden look in the model nor calls
// lookModeEntered.
void ViewerToolbar::returnToLookDisplay() {
  mLookActive = true;
  showLookDisplay();
  lookMenusEnabled(true);
}

// Changes the icon and its size but not its position, which setSize works out.
void ViewerToolbar::setLookInformationButton(bool alert) {
  mLookInfoButton->setSkin(GuiComponents::builtInImage(
      *this, alert ? &Gui::KovaResource::mIconInfoSmallBlue : &Gui::KovaResource::mIconInfoSmallGray));
  mLookInfoButton->adjustSize();
}

void ViewerToolbar::setLookEditorShown(bool shown) { mLookEditorButton->setChecked(shown); }

// A name that is not in the table leaves the video button's present skin in place.
void ViewerToolbar::setTargetColorSpace(const std::string& name) {
  for (const ColorSpaceSkin& entry : kColorSpaceSkins) {
    if (name == entry.name) {
      mVideoButton->setSkin(GuiComponents::builtInImage(*this, entry.skin));
      return;
    }
  }
}

// A clip that is not anamorphic switches the desqueeze off; an anamorphic one leaves the viewer's
// setting as it is. The factor goes to the viewer and the selector either way.
void ViewerToolbar::applyClipSqueeze(bool anamorphic, double factor) {
  if (!anamorphic) mViewer.setDesqueezeEnabled(false);
  mViewer.setSqueezeFactor(factor);
  setSqueezeButton(factor);
}

// Moves only the selector, not the viewer. The comparison is exact: 1.33 selects entry 4, while
// 1.3333 matches nothing, is logged and leaves the selector unchanged.
void ViewerToolbar::setSqueezeButton(double factor) {
  for (const SqueezeEntry& entry : kSqueezeEntries) {
    if (factor == entry.factor) {
      mSqueezeSelector->setSqueezeIndex(entry.index);
      return;
    }
  }
  // The program's one report of a squeeze factor the selector lacks, in its
  // old wording; log readers match it, so it stays as it is.
  logDebug("ViewerToolbar::setSqueezeButton -  this format ist  not supported - factor: %g", factor);
}

// Choosing a factor by hand also switches the desqueeze on, which applyClipSqueeze never does.
void ViewerToolbar::squeezeSelectedSlot(double factor) {
  mViewer.setSqueezeFactor(factor);
  mViewer.setDesqueezeEnabled(true);
}

// The type is read from the settings at each click, so a changed setting applies the next time the
// picker is switched on. The button's checked state is not set here but by the pixelPickerChanged
// handler.
void ViewerToolbar::pixelPickerButtonSlot() {
  const std::string type = getApplication()->getSettings()->getString("PixelPicker.Type", "1x1");
  if (mViewer.isPixelPickerEnabled() == 1) {
    mViewer.setPixelPickerEnabled(false);
  } else {
    mViewer.setPixelPickerEnabled(true);
    mViewer.setPixelPickerType(type);
  }
}

}  // namespace LMR
