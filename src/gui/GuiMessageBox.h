#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gui/Dialog.h"

namespace Gui {

class Button;
class Label;
class Png;

// The modal message (one button) or question (two buttons, one of them the
// default that Return chooses) with an optional icon and a detail text. The
// chosen button is reported through the box's own signals; a box made to
// delete itself when closed is deleted on the GUI thread after the event that
// closed it, whichever way it was closed.
class GuiMessageBox : public Dialog {
 public:
  GuiMessageBox(Window* parent, bool deleteWhenClosed);
  ~GuiMessageBox() override;

  void setSize(int width, int height) override;
  void keyPressEvent(KeyEvent& event) override;
  void accept() override;
  void reject() override;

  void showMessage(const std::string& title, const std::string& text, const std::string& detail, Png* icon,
                   const std::string& buttonText);
  void showQuestion(const std::string& title, const std::string& text, const std::string& detail, Png* icon,
                    bool secondIsDefault, const std::string& firstText, const std::string& secondText);
  // A further button left of the others; clicking it only closes the box.
  Button* addButton();

  void onFirstButton();
  void onSecondButton();
  void closeSilently();

  int getKind() const { return mKind; }
  Label* getTextLabel() const { return mTextLabel; }
  Label* getDetailLabel() const { return mDetailLabel; }
  Label* getIconLabel() const { return mIconLabel; }
  Button* getFirstButton() const { return mFirstButton; }
  Button* getSecondButton() const { return mSecondButton; }

  boost::signals2::signal<void()> mOkClicked;
  boost::signals2::signal<void()> mFirstClicked;
  boost::signals2::signal<void()> mSecondClicked;

 private:
  void setup(int kind, const std::string& title, const std::string& text, const std::string& detail, Png* icon,
             bool secondIsDefault, const std::string& firstText, const std::string& secondText);
  // Made on first use and connected once, so that a box shown again runs
  // each handler once per click.
  Button* makeButton(Button*& button, void (GuiMessageBox::*handler)());
  void prepareButton(Button* button, const std::string& text, bool active);
  void hideAndRelease();
  void deleteLaterIfWanted();

  int mKind = 0;
  Label* mIconLabel;
  Label* mTextLabel;
  Label* mDetailLabel;
  Button* mFirstButton = nullptr;
  Button* mSecondButton = nullptr;
  std::vector<Button*> mExtraButtons;
  bool mDeleteWhenClosed;
  bool mDeletePending = false;
};

}  // namespace Gui
