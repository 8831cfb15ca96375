#pragma once

#include <functional>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Dialog.h"

namespace Gui {
class Button;
class Label;
}  // namespace Gui

namespace LMR {

// The application's question box: a large warning icon beside a bold
// message whose lines are shortened with "..." until they fit, over a dark
// body, with buttons along the bottom edge. Shown from construction; the
// creating code sets the title and message and owns the box.
class WarningDialog : public Gui::Dialog {
 public:
  ~WarningDialog() override;

  void setMessage(const std::string& message);
  const std::string& getMessage() const;
  const std::string& getTitle() const { return mTitle; }
  void setSize(int width, int height) override;
  void drawBackgroundEvent() override;

  // One shortening step for a line that is too wide: the last two
  // characters give way to "...", then one more character before it each
  // time; a closing "?" stays after the dots. Lines of fewer than five
  // characters stay as they are.
  static void shortenLine(std::string& line);

  // Emitted with true whenever the box closes.
  boost::signals2::signal<void(bool)> enableMenus;

 protected:
  // The icon and the message's font come from the built-in resource table
  // of the parent's window.
  WarningDialog(Gui::Object* parent, const std::string& objectNameSuffix);

  // A button of the bottom row, 100 pixels wide, calling the handler.
  Gui::Button* makeButton(const std::string& text, std::function<void()> handler);
  // Places the row: the last button at the right edge, the active one left
  // of it; builds the layout, then shows the box.
  void finishConstruction(Gui::Button* activeButton, Gui::Button* lastButton);

  Gui::Label* mIconLabel;
  Gui::Label* mMessageLabel;

 private:
  void growToMessage();

  Gui::Button* mActiveButton = nullptr;
  Gui::Button* mLastButton = nullptr;
  // The width the layout gave the message: a second message fits to it, not
  // to the width of the first message's text.
  int mMessageWidth = 100;
};

}  // namespace LMR
