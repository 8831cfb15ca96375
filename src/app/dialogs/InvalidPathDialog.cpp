/*
 * Lets accept() and the Correct button share correct(), and reject() and the Ignore button share
 * ignore().
 */
#include "app/dialogs/InvalidPathDialog.h"

#include "gui/Button.h"

namespace LMR {

InvalidPathDialog::InvalidPathDialog(Gui::Object* parent)
    : WarningDialog(parent, "Invalid Path Dialog"),
      mCorrectButton(makeButton("Correct", [this] { correct(); })),
      mIgnoreButton(makeButton("Ignore", [this] { ignore(); })) {
  finishConstruction(mCorrectButton, mIgnoreButton);
}

InvalidPathDialog::~InvalidPathDialog() {
  delete mCorrectButton;
  delete mIgnoreButton;
}

void InvalidPathDialog::accept() { correct(); }

void InvalidPathDialog::reject() { ignore(); }

void InvalidPathDialog::correct() {
  // The qualified call closes the box; a plain accept() would come back to correct() and recurse
  // without end.
  Gui::Dialog::accept();
  enableMenus(true);
  correctClicked();
}

void InvalidPathDialog::ignore() {
  Gui::Dialog::reject();
  enableMenus(true);
}

}  // namespace LMR
