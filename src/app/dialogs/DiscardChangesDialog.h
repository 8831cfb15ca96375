#pragma once

#include <boost/signals2/signal.hpp>

#include "app/dialogs/WarningDialog.h"

namespace LMR {

// Asks what becomes of unsaved look changes: "Save" (Return), "Don't Save"
// or "Cancel" (Escape). Each answer closes the box, emits enableMenus with
// true and then its own signal. Made anew for each question, shown at once.
class DiscardChangesDialog : public WarningDialog {
 public:
  explicit DiscardChangesDialog(Gui::Object* parent);
  ~DiscardChangesDialog() override;

  void setSize(int width, int height) override;
  void accept() override;
  void reject() override;
  void dontSave();

  boost::signals2::signal<void()> saveClicked;
  boost::signals2::signal<void()> dontSaveClicked;
  boost::signals2::signal<void()> cancelClicked;

 private:
  Gui::Button* mDontSaveButton;
  Gui::Button* mSaveButton;
  Gui::Button* mCancelButton;
};

}  // namespace LMR
