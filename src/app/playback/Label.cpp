/*
 * Lays out the unit caption and the value field side by side, and shortens a value until it fits
 * the field. Layout and fitting both work from captionColumnWidth and the field's padding, and
 * widthToShow is the same sum run backwards, so these have to change together. A press opens the
 * unit menu, whose choice goes through chooseUnit and setUnit to the unitChanged signal.
 */
#include "app/playback/Label.h"

#include <algorithm>
#include <utility>

#include "base/WhileAlive.h"
#include "gui/ContextMenu.h"
#include "gui/Font.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/MenuItem.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/TextField.h"
#include "gui/Window.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {

constexpr double kToolTipDelay = 1.5;
// The caption column's width without a resource table.
constexpr int kIconWidth = 20;
constexpr const char* kEllipsis = "...";

bool endsWithEllipsis(const std::string& text) {
  return text.size() >= 3 && text.compare(text.size() - 3, 3, kEllipsis) == 0;
}

// Removes the last UTF-8 character before position end.
void eraseCharacterBefore(std::string& text, size_t end) {
  size_t start = end;
  while (start > 0) {
    --start;
    // Continuation bytes have the form 10xxxxxx, so the loop runs back to the lead byte and a
    // character of several bytes goes as a whole.
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
  }
  text.erase(start, end - start);
}

}  // namespace

Label::Label(Gui::Object* parent)
    : Gui::Control(parent, -1),
      mBackground(GuiComponents::builtInImage(*this, &Gui::KovaResource::mTimelineLabelImage)),
      mIcon(GuiComponents::builtInImage(*this, &Gui::KovaResource::mTreeIconSequence)) {
  mName = "LMR Timeline Label";
  mCaption = new Gui::Label(this);
  // Writes into mCaption, so the caption has to exist by now; adjustSize follows because it needs
  // the text.
  setUnit(TimecodeRelative);
  mCaption->adjustSize();
  mValueField = new Gui::TextField(this);
  mValueField->setEnabled(false);
  mValueField->setFrameVisible(false);
}

Label::~Label() {
  delete mValueField;
  delete mCaption;
}

const char* Label::unitCaption(UnitType unit) {
  switch (unit) {
    case TimecodeAbsolute: return "TCA";
    case FramecountRelative: return "FCR";
    default: return "TCR";
  }
}

void Label::setUnit(UnitType unit) {
  mUnit = unit;
  mCaption->setText(unitCaption(unit));
  unitChanged();
}

void Label::chooseUnit(UnitType unit) {
  setUnit(unit);
  update();
}

int Label::captionColumnWidth() const {
  return std::max(mCaption->getWidth(), mIcon ? mIcon->getWidth() : kIconWidth);
}

void Label::setSize(int width, int height) {
  Gui::Control::setSize(width, height);
  const int iconWidth = mIcon ? mIcon->getWidth() : kIconWidth;
  mCaption->setPosition((iconWidth - mCaption->getWidth()) / 2 + 6, (height - mCaption->getHeight()) / 2, false);
  const int column = captionColumnWidth();
  mValueField->setPosition(column + 18, 0, false);
  // With a column of 20 the field starts at 38 and is width - 40 wide, which leaves 2 pixels free
  // on the right.
  mValueField->resize(width - column - 20, height);
}

int Label::widthToShow(const std::string& text) const {
  // The last pixel is there because setValueText wants the text strictly narrower than the room.
  // Column 20, padding 3 and text 50 give 97: the field gets 57, the room is 51, and 50 fits.
  return captionColumnWidth() + 20 + 2 * mValueField->getPadding() + textWidth(text) + 1;
}

int Label::availableWidth() const { return mValueField->getWidth() - 2 * mValueField->getPadding(); }

int Label::textWidth(const std::string& text) const {
  Gui::Font* font = mWindow ? mWindow->getDefaultFont() : nullptr;
  // Without a window or font the text measures 0, so it counts as fitting wherever there is room
  // at all.
  return font ? font->getTextWidth(text) : 0;
}

void Label::setValueText(std::string text) {
  const int available = availableWidth();
  if (textWidth(text) < available) {
    // Clears the tooltip that an earlier, cut text may have left.
    mValueField->setToolTip("", 0.0);
    mValueField->setText(text);
    return;
  }
  mValueField->setToolTip(text, kToolTipDelay);
  // The first round trades two characters for the dots, later rounds take one more from before
  // them: "01:02:03" becomes "01:02:...", then "01:02...".
  while (textWidth(text) >= available) {
    if (!endsWithEllipsis(text)) {
      if (!text.empty()) eraseCharacterBefore(text, text.size());
      if (!text.empty()) eraseCharacterBefore(text, text.size());
      text += kEllipsis;
    } else {
      // Only the dots are left; they are shown even if they do not fit, as the loop would
      // otherwise never end.
      if (text.size() < 4) break;
      eraseCharacterBefore(text, text.size() - 3);
    }
  }
  mValueField->setText(text);
}

std::string Label::getValueText() const { return mValueField->getText(); }

void Label::mousePressEvent(Gui::MouseEvent& event) {
  Gui::Control::mousePressEvent(event);
  if (!event.isInside(this)) return;
  event.addParticipant(this);
  event.accept();
  auto* menu = new Gui::ContextMenu(mWindow);
  const std::pair<const char*, UnitType> entries[] = {{"Timecode (relative)", TimecodeRelative},
                                                      {"Timecount (absolute)", TimecodeAbsolute},
                                                      {"Framecount (relative)", FramecountRelative}};
  for (const auto& [text, unit] : entries) {
    menu->addItem(text, "", 0)->activated.connect(Kova::whileAlive(mAlive, [this, unit = unit] { chooseUnit(unit); }));
  }
  menu->popup(event.getX(), event.getY());
}

void Label::drawEvent() {
  if (!mBackground) return;
  mBackground->drawNinePatch(0, 0, getWidth(), getHeight(), 0, 0, mBackground->getWidth(), mBackground->getHeight(), 2,
                             2, 2, 2);
}

}  // namespace LMR
