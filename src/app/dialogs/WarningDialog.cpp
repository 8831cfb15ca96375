/*
 * Builds a question box around a message that is fitted to the box in both directions. Too wide
 * lines are shortened step by step through shortenLine, and too many lines make the box taller
 * through growToMessage. A derived class creates its buttons with makeButton and hands two of them
 * to finishConstruction; until then setSize places only the icon and the message.
 */
#include "app/dialogs/WarningDialog.h"

#include "app/dialogs/DialogWidgets.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/Png.h"
#include "gui/Window.h"

namespace LMR {

namespace {

constexpr int kIconCentreX = 80;
constexpr int kIconTop = 32;
constexpr int kWarningMessageX = 160;
constexpr int kMessageY = 64;
constexpr int kMessageRightMargin = 20;
constexpr int kButtonRightMargin = 16;
constexpr int kWarningButtonGap = 5;
constexpr int kWarningButtonBottomMargin = 22;
constexpr int kMessageButtonGap = 12;

// The size test comes first because the subtraction would wrap around for a text shorter than the
// tail.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// UTF-8 bytes of the form 10xxxxxx continue a character begun earlier.
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Removes the last UTF-8 character before byte position end.
size_t eraseLineCharacterBefore(std::string& text, size_t end) {
  // Steps back over continuation bytes to the lead byte, so a two-byte character goes as a whole.
  // The returned start can serve as the next end; with end 0 nothing is erased.
  size_t start = end;
  while (start > 0) {
    --start;
    if (!isContinuationByte(text[start])) break;
  }
  text.erase(start, end - start);
  return start;
}

size_t characterCount(const std::string& text) {
  size_t count = 0;
  for (char byte : text) count += isContinuationByte(byte) ? 0 : 1;
  return count;
}

}  // namespace

WarningDialog::WarningDialog(Gui::Object* parent, const std::string& objectNameSuffix)
    : Gui::Dialog(parent), mIconLabel(new Gui::Label(this)), mMessageLabel(new Gui::Label(this)) {
  // Without an application the title is empty and the object name is the suffix alone.
  const std::string applicationName = getApplication() ? getApplication()->getName() : std::string();
  mName = applicationName + objectNameSuffix;
  setTitle(applicationName);
  const auto* resources = dynamic_cast<const Gui::KovaResource*>(getWindow()->getResource());
  if (resources && resources->mIconWarningLarge) mIconLabel->setBackgroundImage(resources->mIconWarningLarge, 0);
  mIconLabel->adjustSize();
  if (resources && resources->mFont10Bold) mMessageLabel->setFont(resources->mFont10Bold);
  // Reserves the height of three lines until a message is set.
  mMessageLabel->resize(DialogWidgets::kButtonWidth, mMessageLabel->getTextHeight("\n\n"));
}

WarningDialog::~WarningDialog() {
  delete mIconLabel;
  delete mMessageLabel;
}

Gui::Button* WarningDialog::makeButton(const std::string& text, std::function<void()> handler) {
  return DialogWidgets::makeButton(this, text, std::move(handler));
}

// Both buttons must be stored before the resize, since setSize leaves the row unplaced while
// either is null.
void WarningDialog::finishConstruction(Gui::Button* activeButton, Gui::Button* lastButton) {
  mActiveButton = activeButton;
  mLastButton = lastButton;
  mActiveButton->setActive(true);
  resize(500, 250);
  setVisible(true);
}

void WarningDialog::setMessage(const std::string& message) {
  std::string fitted = message;
  // The previous adjustSize fitted the label to its old text, so the full layout width is restored
  // before lines are measured.
  mMessageLabel->resize(mMessageWidth, mMessageLabel->getHeight());
  mMessageLabel->fitLines(fitted, &WarningDialog::shortenLine);
  mMessageLabel->setText(fitted);
  mMessageLabel->adjustSize();
  growToMessage();
  update();
}

// A message of more lines than the box holds would run under the buttons:
// the box grows downwards until the text ends above them.
void WarningDialog::growToMessage() {
  if (!mLastButton) return;
  // With a text 140 high and a button 30 high this is 64 + 140 + 12 + 30 + 22 = 268, so a box of
  // 250 grows to 268. A shorter message later does not shrink it.
  const int needed =
      kMessageY + mMessageLabel->getHeight() + kMessageButtonGap + mLastButton->getHeight() + kWarningButtonBottomMargin;
  if (needed > mHeight) resize(mWidth, needed);
}

// Returns the text as fitted, which may be shorter than what setMessage was given.
const std::string& WarningDialog::getMessage() const { return mMessageLabel->getText(); }

void WarningDialog::shortenLine(std::string& line) {
  // This is the floor of the repeated shortening: "ab..." still becomes "a...", which then stays.
  if (characterCount(line) < 5) return;
  const bool question = endsWith(line, "?");
  const std::string ellipsis = question ? "...?" : "...";
  // A message that itself ends in dots is treated as already shortened.
  if (endsWith(line, ellipsis)) {
    eraseLineCharacterBefore(line, line.size() - ellipsis.size());
    return;
  }
  // "Delete file?" becomes "Delete fi...?" here, and the next call makes it "Delete f...?".
  if (question) line.pop_back();
  eraseLineCharacterBefore(line, eraseLineCharacterBefore(line, line.size()));
  line += ellipsis;
}

void WarningDialog::setSize(int width, int height) {
  Gui::Dialog::setSize(width, height);
  const int titleBar = getTitleBarHeight();
  mIconLabel->setPosition(kIconCentreX - mIconLabel->getWidth() / 2, titleBar + kIconTop, false);
  // Kept for setMessage: a box 500 wide leaves 500 - 160 - 20 = 320.
  mMessageWidth = width - kWarningMessageX - kMessageRightMargin;
  mMessageLabel->setPosition(kWarningMessageX, kMessageY, false);
  mMessageLabel->resize(mMessageWidth, mMessageLabel->getHeight());
  if (!mLastButton || !mActiveButton) return;
  mLastButton->setPosition(width - mLastButton->getWidth() - kButtonRightMargin,
                           height - mLastButton->getHeight() - kWarningButtonBottomMargin, false);
  // The vertical position uses the last button's height, which keeps both tops level.
  mActiveButton->setPosition(
      width - mLastButton->getWidth() - mActiveButton->getWidth() - kButtonRightMargin - kWarningButtonGap,
      height - mLastButton->getHeight() - kWarningButtonBottomMargin, false);
}

void WarningDialog::drawBackgroundEvent() {
  Gui::Dialog::drawBackgroundEvent();
  // Painted after the base class so that the dark body covers its background.
  DialogWidgets::drawDarkBody(mWidth, mHeight, getTitleBarHeight());
}

}  // namespace LMR
