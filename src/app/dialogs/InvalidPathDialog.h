#pragma once

#include <boost/signals2/signal.hpp>

#include "app/dialogs/WarningDialog.h"

namespace LMR {

// Reports unusable folders in the preferences: "Correct" (Return) closes the
// box and emits enableMenus with true and correctClicked; "Ignore" (Escape)
// closes it and emits enableMenus with true only.
class InvalidPathDialog : public WarningDialog {
 public:
  explicit InvalidPathDialog(Gui::Object* parent);
  ~InvalidPathDialog() override;

  void accept() override;
  void reject() override;
  virtual void correct();
  virtual void ignore();

  boost::signals2::signal<void()> correctClicked;

 private:
  Gui::Button* mCorrectButton;
  Gui::Button* mIgnoreButton;
};

}  // namespace LMR
