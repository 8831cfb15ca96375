/*
 * Shows a message or a question, sizes the box to its texts and reports the choice through
 * signals. Both show calls go through setup, which fills the labels, prepares the buttons, then
 * resizes, centres and shows the box; setSize places the parts. A click on a main button, or
 * Return or Escape, runs a button handler that emits its signal and then closes. accept, reject
 * and closeSilently all end in deleteLaterIfWanted, which posts at most one deletion.
 */
#include "gui/GuiMessageBox.h"

#include <algorithm>

#include "gui/Button.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/Png.h"
#include "gui/Window.h"

namespace Gui {

namespace {

constexpr int kButtonWidth = 80;
constexpr int kLeftMargin = 36;
constexpr uint32_t kWhite = 0xFFFFFFFF;

Label* makeTextLabel(Object* parent, Font* font) {
  auto* label = new Label(parent);
  label->setFont(font);
  label->setTextColor(kWhite);
  label->adjustSize();
  return label;
}

}  // namespace

GuiMessageBox::GuiMessageBox(Window* parent, bool deleteWhenClosed)
    : Dialog(parent),
      mIconLabel(new Label(this)),
      mTextLabel(makeTextLabel(this, parent->getMessageBoxTitleFont())),
      mDetailLabel(makeTextLabel(this, parent->getMessageBoxTextFont())),
      mDeleteWhenClosed(deleteWhenClosed) {
  mName = "Message Box";
  mIconLabel->adjustSize();
  resize(450, 165);
  // Hidden without touching the grab stack: nothing was pushed yet.
  mVisible = false;
}

GuiMessageBox::~GuiMessageBox() {
  for (Button* button : mExtraButtons) delete button;
  delete mFirstButton;
  delete mSecondButton;
  delete mIconLabel;
  delete mTextLabel;
  delete mDetailLabel;
}

void GuiMessageBox::showMessage(const std::string& title, const std::string& text, const std::string& detail,
                                Png* icon, const std::string& buttonText) {
  setup(0, title, text, detail, icon, false, buttonText, std::string());
}

void GuiMessageBox::showQuestion(const std::string& title, const std::string& text, const std::string& detail,
                                 Png* icon, bool secondIsDefault, const std::string& firstText,
                                 const std::string& secondText) {
  setup(1, title, text, detail, icon, secondIsDefault, firstText, secondText);
}

// Takes the member pointer by reference so that the new button is stored in it; later calls return
// the same button with its connection intact.
Button* GuiMessageBox::makeButton(Button*& button, void (GuiMessageBox::*handler)()) {
  if (!button) {
    button = new Button(this);
    button->clicked.connect([this, handler](Control&) { (this->*handler)(); });
  }
  return button;
}

void GuiMessageBox::prepareButton(Button* button, const std::string& text, bool active) {
  button->setText(text);
  button->setActive(active);
  button->setVisible(true);
  // adjustSize supplies the height only; the width is then set to 80 whatever the text.
  button->adjustSize();
  button->resize(kButtonWidth, button->getHeight());
}

void GuiMessageBox::setup(int kind, const std::string& title, const std::string& text, const std::string& detail,
                          Png* icon, bool secondIsDefault, const std::string& firstText,
                          const std::string& secondText) {
  mKind = kind;
  setTitle(title);
  mIconLabel->setBackgroundImage(icon, LabelBase::Unscaled);
  mIconLabel->setVisible(icon != nullptr);
  mIconLabel->adjustSize();
  mTextLabel->setText(text);
  mTextLabel->adjustSize();
  mDetailLabel->setText(detail);
  mDetailLabel->adjustSize();

  // A message's only button is active. In a question exactly one of the two is, and keyPressEvent
  // reads that flag to find the default.
  prepareButton(makeButton(mFirstButton, &GuiMessageBox::onFirstButton), firstText,
                kind == 0 || !secondIsDefault);
  if (kind == 1) {
    prepareButton(makeButton(mSecondButton, &GuiMessageBox::onSecondButton), secondText, secondIsDefault);
  } else if (mSecondButton) {
    // A box that showed a question earlier still owns its second button, which must not appear in
    // a message.
    mSecondButton->setVisible(false);
  }

  const int titleBar = getTitleBarHeight();
  const int line = mDetailLabel->getTextHeight(" ");
  const bool withIcon = mIconLabel->isVisible();
  // The wider text decides: 300 pixels with a 48-pixel icon give 300 + 48 + 92 = 440, and without
  // an icon 366.
  const int width = std::max(mTextLabel->getWidth(), mDetailLabel->getWidth()) +
                    (withIcon ? mIconLabel->getWidth() + 92 : 66);
  const int iconHeight = withIcon ? mIconLabel->getHeight() : 0;
  // The taller column decides. An icon of 48 needs 80; a text of 20, a detail of 15 and lines of
  // 15 need 20 + 40 + 15 + 30 = 105, so 105 is used.
  const int height = std::max(iconHeight + 32, mTextLabel->getHeight() + 40 + mDetailLabel->getHeight() + 2 * line) +
                     titleBar + mFirstButton->getHeight() + 72;
  resize(width, height);
  centerInWindow();
  Dialog::setVisible(true);
}

void GuiMessageBox::setSize(int width, int height) {
  Object::setSize(width, height);
  // The constructor resizes the box before any button exists; the layout below needs the first
  // button's size.
  if (!mFirstButton) return;
  const int titleBar = getTitleBarHeight();
  const bool withIcon = mIconLabel->isVisible();
  int x = kLeftMargin;
  if (withIcon) {
    mIconLabel->setPosition(kLeftMargin, titleBar + 32, false);
    x = mIconLabel->getWidth() + 62;
  }
  mTextLabel->setPosition(x, titleBar + 40, false);
  int y = titleBar + 40 + mTextLabel->getHeight() + 2 * mDetailLabel->getTextHeight(" ");
  if (!mDetailLabel->getText().empty()) {
    mDetailLabel->setPosition(x, y, false);
    y += mDetailLabel->getHeight();
  }
  const int iconHeight = withIcon ? mIconLabel->getHeight() : 0;
  // The button row starts 48 pixels below the texts or the icon, whichever reaches lower.
  const int buttonY = std::max(y, iconHeight + titleBar + 32) + 48;
  const bool twoButtons = mKind == 1 && mSecondButton;
  // At width 440 a single 80-pixel button spans 330 to 410. With two, right becomes 333: the first
  // spans 253 to 333 and the second 336 to 416.
  int right = width - 30;
  if (twoButtons) right = right + 3 - mSecondButton->getWidth();
  mFirstButton->setPosition(right - mFirstButton->getWidth(), buttonY, false);
  if (twoButtons) mSecondButton->setPosition(right + 3, buttonY, false);
  right -= mFirstButton->getWidth();
  // Extra buttons continue leftwards from the first button with 3-pixel gaps, in the order they
  // were added. One added later gets its place when setSize next runs.
  for (Button* button : mExtraButtons) {
    button->adjustSize();
    if (button->getWidth() < kButtonWidth) button->resize(kButtonWidth, mFirstButton->getHeight());
    right = right - 3 - button->getWidth();
    button->setPosition(right, buttonY, false);
  }
}

void GuiMessageBox::keyPressEvent(KeyEvent& event) {
  const KeyRecord key = event.getKey();
  if (key.code != Key::Return) Dialog::keyPressEvent(event);
  // The base class has already seen any key but Return and may have closed the box, so visibility
  // is checked before a button is chosen. Escape that leaves the box open picks the same button as
  // Return.
  if (!isVisible() || (key.code != Key::Return && key.code != Key::Escape)) return;
  event.addParticipant(this);
  event.accept();
  if (mKind == 1 && !(mFirstButton && mFirstButton->isActive())) {
    onSecondButton();
  } else {
    onFirstButton();
  }
}

void GuiMessageBox::accept() {
  Dialog::accept();
  deleteLaterIfWanted();
}

void GuiMessageBox::reject() {
  Dialog::reject();
  deleteLaterIfWanted();
}

Button* GuiMessageBox::addButton() {
  // The box owns the button and deletes it in its destructor, so callers must not keep the pointer
  // beyond the box's life.
  auto* button = new Button(this);
  button->clicked.connect([this](Control&) { closeSilently(); });
  mExtraButtons.push_back(button);
  return button;
}

// The signal is emitted before the box hides, so its handlers run while the box is still open.
void GuiMessageBox::onFirstButton() {
  if (mKind == 0) {
    mOkClicked();
  } else {
    mFirstClicked();
  }
  closeSilently();
}

void GuiMessageBox::onSecondButton() {
  if (mKind == 1) mSecondClicked();
  closeSilently();
}

void GuiMessageBox::closeSilently() {
  hideAndRelease();
  deleteLaterIfWanted();
}

void GuiMessageBox::hideAndRelease() {
  Dialog::setVisible(false);
  update();
}

void GuiMessageBox::deleteLaterIfWanted() {
  // One deletion however many ways the box was closed before the loop ran.
  if (!mDeleteWhenClosed || mDeletePending) return;
  mDeletePending = true;
  // Deletion is posted because the box's own handlers, and the button whose click led here, are
  // still on the call stack.
  getWindow()->postToGuiThread([this] { delete this; });
}

}  // namespace Gui
