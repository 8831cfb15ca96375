/*
 * Turns each of the three answers into the same sequence: close the box, enable the menus, emit
 * one signal. The closing goes through Gui::Dialog by its qualified name, which keeps the
 * overrides here from being entered a second time.
 */
#include "app/dialogs/DiscardChangesDialog.h"

#include "gui/Button.h"

namespace LMR {

namespace {

constexpr int kMessageX = 160;
constexpr int kButtonBottomMargin = 22;

}  // namespace

DiscardChangesDialog::DiscardChangesDialog(Gui::Object* parent)
    : WarningDialog(parent, " Discard Changes Dialog"),
      mDontSaveButton(makeButton("Don't Save", [this] { dontSave(); })),
      mSaveButton(makeButton("Save", [this] { accept(); })),
      mCancelButton(makeButton("Cancel", [this] { reject(); })) {
  finishConstruction(mSaveButton, mCancelButton);
}

DiscardChangesDialog::~DiscardChangesDialog() {
  delete mDontSaveButton;
  delete mSaveButton;
  delete mCancelButton;
}

void DiscardChangesDialog::setSize(int width, int height) {
  WarningDialog::setSize(width, height);
  if (!mDontSaveButton || !mCancelButton) return;
  // Follows the height of the Cancel button: 24 pixels in a box 150 high give y = 150 - 24 - 22 =
  // 104.
  mDontSaveButton->setPosition(kMessageX, height - mCancelButton->getHeight() - kButtonBottomMargin, false);
}

void DiscardChangesDialog::accept() {
  Gui::Dialog::accept();
  enableMenus(true);
  saveClicked();
}

void DiscardChangesDialog::dontSave() {
  // A call to this class's own reject() would emit cancelClicked as well.
  Gui::Dialog::reject();
  enableMenus(true);
  dontSaveClicked();
}

void DiscardChangesDialog::reject() {
  Gui::Dialog::reject();
  enableMenus(true);
  cancelClicked();
}

}  // namespace LMR
