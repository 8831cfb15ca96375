#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Gui {
class GuiMessageBox;
}

namespace LMR {

class DiscardChangesDialog;

// What the look commands and the clips' looks ask of the window they work
// in: its one message box, the parent of their questions, its message loop
// and the lock a demo look holds on the look menus.
class LookWindowServices {
 public:
  virtual ~LookWindowServices() = default;

  // A question box ("Yes", " No") that replaces the current one.
  virtual Gui::GuiMessageBox& askQuestion(const std::string& text) = 0;
  // A one-button box that replaces the current one.
  virtual void showErrorMessage(const std::string& text) = 0;
  // A discard-changes question over the window.
  virtual std::unique_ptr<DiscardChangesDialog> makeDiscardChangesDialog() = 0;
  // Runs the function from the message loop, unless the window is gone by
  // then.
  virtual void postWhileAlive(std::function<void()> function) = 0;
  virtual bool isLookLocked() const = 0;
};

}  // namespace LMR
