/*
 * Shows six titled rows about the current look, stacked above an OK and a Cancel button. Warning,
 * LUT, target colour space and note are pulled from the look model by refresh on each setVisible
 * call, while the look's file name and the zoom warning are pushed in through their setters. Row
 * heights follow their contents, so setSize works out the dialog's height itself and is run again
 * after a text may have changed its number of lines. While the note is edited its field holds the
 * window's keyboard grab, which must be given back before the field is hidden or destroyed.
 */
#include "app/dialogs/LookInformationDialog.h"

#include "app/dialogs/DialogWidgets.h"
#include "app/look/LookModel.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/MultilineTextField.h"
#include "gui/Window.h"

namespace LMR {

namespace {

constexpr int kTitleX = 50;
constexpr int kTitleWidth = 100;
// Must stay kTitleX + kTitleWidth, 50 + 100 = 150, so that both kinds of title in setSize end on
// one edge.
constexpr int kTitleRight = 150;
constexpr int kValueX = 160;
constexpr int kInfoFirstRowY = 64;
constexpr int kInfoRowGap = 20;
constexpr int kNoteWidth = 300;
constexpr int kNoteHeight = 80;
constexpr int kZoomRowGap = 120;
constexpr int kButtonRowGap = 70;
constexpr int kInfoButtonBottomMargin = 22;
constexpr int kInfoCancelRightMargin = 16;
constexpr int kButtonGap = 5;

Gui::Label* makeTitle(Gui::Object* parent, const std::string& text) {
  Gui::Label* label = DialogWidgets::makeLabel(parent, text, DialogWidgets::kTitleColor);
  label->setAlignment(Gui::LabelBase::Right, Gui::LabelBase::Centre);
  return label;
}

// The blank is a placeholder until refresh, setLookFileName or setZoomWarning supplies the text.
Gui::Label* makeValue(Gui::Object* parent) {
  auto* label = new Gui::Label(parent);
  label->setText(" ");
  label->adjustSize();
  return label;
}

}  // namespace

LookInformationDialog::LookInformationDialog(Gui::Object* parent, LookModel* lookModel)
    : Gui::Dialog(parent),
      mLookModel(lookModel),
      mNameTitle(makeTitle(this, "Look Name")),
      mNameValue(makeValue(this)),
      mTargetTitle(makeTitle(this, "Target Color Space")),
      mTargetValue(makeValue(this)),
      mLutTitle(makeTitle(this, "LUT Name")),
      mLutValue(makeValue(this)),
      mWarningTitle(makeTitle(this, "Look Warning")),
      mWarningValue(makeValue(this)),
      mZoomTitle(makeTitle(this, "Zoom Warning")),
      mZoomValue(makeValue(this)),
      mNoteTitle(DialogWidgets::makeLabel(this, "Look Note", DialogWidgets::kTitleColor)),
      mNoteField(std::make_unique<Gui::MultilineTextField>(this)) {
  mName = "LMR Look Information Dialog";
  setTitle("Look Information");
  // The field's height enters the row positions in setSize, so it is fixed before the first
  // layout.
  mNoteField->resize(kNoteWidth, kNoteHeight);
  mNoteField->setFrameVisible(true);
  mNoteField->setEnabled(true);
  mNoteField->setClipping(false);
  mNoteField->mEditingStarted.connect([this](Gui::TextField&) { beginNoteEdit(); });
  mNoteField->mEditingFinished.connect([this](Gui::TextField&) { endNoteEdit(); });
  mOkButton.reset(DialogWidgets::makeButton(this, "OK", [this] { accept(); }));
  mOkButton->setActive(true);
  mCancelButton.reset(DialogWidgets::makeButton(this, "Cancel", [this] { reject(); }));
  // Comes last because the layout dereferences all the labels, the note field and both buttons.
  resize(500, 600);
}

LookInformationDialog::~LookInformationDialog() {
  // The grab names the note field, so it is released while the field still exists.
  getWindow()->removeGrab(mNoteField.get());
  mCancelButton.reset();
  mOkButton.reset();
  mNoteField.reset();
  mNoteTitle.reset();
  mZoomValue.reset();
  mZoomTitle.reset();
  mWarningValue.reset();
  mWarningTitle.reset();
  mLutValue.reset();
  mLutTitle.reset();
  mTargetValue.reset();
  mTargetTitle.reset();
  mNameValue.reset();
  mNameTitle.reset();
}

// Rows count from 1 in the order they appear on screen, which is not the order of the members: row
// 4 is the LUT. Other numbers, such as 0 or 7, give null.
Gui::Label* LookInformationDialog::getTitleLabel(int row) const {
  Gui::Label* const titles[] = {mNameTitle.get(), mTargetTitle.get(), mNoteTitle.get(),
                                mLutTitle.get(),  mWarningTitle.get(), mZoomTitle.get()};
  return row >= 1 && row <= 6 ? titles[row - 1] : nullptr;
}

// Row 3 is the note field.
Gui::Label* LookInformationDialog::getValueLabel(int row) const {
  Gui::Label* const values[] = {mNameValue.get(), mTargetValue.get(), nullptr,
                                mLutValue.get(),  mWarningValue.get(), mZoomValue.get()};
  return row >= 1 && row <= 6 ? values[row - 1] : nullptr;
}

// Fits the label to its text but does not move the rows below; a caller whose text can change
// height has to lay out again.
void LookInformationDialog::setValue(Gui::Label& label, const std::string& text) {
  label.setText(text);
  label.adjustSize();
}

// Overwrites whatever the note field holds, including text not yet confirmed. The file name and
// zoom warning are left as last set.
void LookInformationDialog::refresh() {
  mNoteField->setText(mLookModel->getLookInfo());
  setValue(*mWarningValue, mLookModel->getLookWarning());
  setValue(*mLutValue, mLookModel->isUserLutEnabled() ? mLookModel->getUserLutName() : std::string(kNoUserLut));
  updateTargetColorSpace();
}

void LookInformationDialog::setVisible(bool visible) {
  refresh();
  // A note edit never outlives the dialog: its keyboard grab would stay.
  if (!visible) endNoteEdit();
  Gui::Dialog::setVisible(visible);
  // The warning may have grown or shrunk by lines.
  resize(mWidth, mHeight);
  update();
}

// The note is copied out first, because a later setVisible call refills the field from the model.
// The comparison also comes before noteAccepted, whose receiver stores the note in the look;
// afterwards the two texts would no longer differ and lookModified would be missed.
void LookInformationDialog::accept() {
  const std::string note = mNoteField->getText();
  const bool changed = note != mLookModel->getLookInfo();
  noteAccepted(note);
  if (changed) lookModified(true);
  Gui::Dialog::accept();
}

void LookInformationDialog::setLookFileName(const std::string& name) { setValue(*mNameValue, name); }

std::string LookInformationDialog::zoomWarningText(int zoomPercent) {
  return "The current zoom factor of " + std::to_string(zoomPercent) +
         "% may lead to image\n artefacts. To avoid those artefacts, please use\n a scaling of 50% or a multiple of "
         "100%.";
}

// The percentage is used only when show is true. The text runs over three lines and the blank over
// one, so the buttons below have to move.
void LookInformationDialog::setZoomWarning(bool show, int zoomPercent) {
  setValue(*mZoomValue, show ? zoomWarningText(zoomPercent) : std::string(" "));
  resize(mWidth, mHeight);
}

void LookInformationDialog::setNoteEditable(bool editable) { mNoteField->setEnabled(editable); }

void LookInformationDialog::updateTargetColorSpace() {
  setValue(*mTargetValue, mLookModel->getTargetColorSpaceName());
}

void LookInformationDialog::beginNoteEdit() { getWindow()->pushGrab(mNoteField.get(), Gui::kGrabKeyboard); }

// Reached both from the field's own finish signal and from hiding, so there may be no edit under
// way; the check avoids ending one that is already over.
void LookInformationDialog::endNoteEdit() {
  getWindow()->removeGrab(mNoteField.get());
  if (mNoteField->isEditing()) mNoteField->setEditing(false);
}

// The requested height is ignored, which lets callers pass the old mHeight just to lay out again.
void LookInformationDialog::setSize(int width, int /*height*/) {
  const auto placeRow = [](Gui::Label& title, Gui::Object& value, int y, bool fixedTitle) {
    if (fixedTitle) {
      title.resize(kTitleWidth, title.getHeight());
      title.setPosition(kTitleX, y, false);
    } else {
      // The title keeps its natural width and is moved to end at kTitleRight: one 70 wide starts
      // at x 80.
      title.setPosition(kTitleRight - title.getWidth(), y, false);
    }
    value.setPosition(kValueX, y, false);
  };
  int y = kInfoFirstRowY;
  placeRow(*mNameTitle, *mNameValue, y, true);
  y += mNameTitle->getHeight() + kInfoRowGap;
  placeRow(*mTargetTitle, *mTargetValue, y, true);
  y += mTargetTitle->getHeight() + kInfoRowGap;
  placeRow(*mNoteTitle, *mNoteField, y, false);
  // The step follows the tall field, not its title: 80 + 20 = 100 pixels.
  y += mNoteField->getHeight() + kInfoRowGap;
  placeRow(*mLutTitle, *mLutValue, y, true);
  y += mLutTitle->getHeight() + kInfoRowGap;
  placeRow(*mWarningTitle, *mWarningValue, y, false);
  // Measured from the text itself, so a warning of several lines pushes the zoom row down.
  y += mWarningValue->getTextHeight(mWarningValue->getText()) + kZoomRowGap;
  placeRow(*mZoomTitle, *mZoomValue, y, true);
  y += mZoomValue->getHeight() + kButtonRowGap;
  // Cancel is placed first because OK takes its position from it. At width 500 with buttons 100
  // wide, Cancel starts at 384 and OK at 279.
  mCancelButton->setPosition(width - mCancelButton->getWidth() - kInfoCancelRightMargin, y, false);
  mOkButton->setPosition(mCancelButton->getX(false) - kButtonGap - mOkButton->getWidth(), y, false);
  Gui::Dialog::setSize(width, y + mCancelButton->getHeight() + kInfoButtonBottomMargin);
}

}  // namespace LMR
