/*
 * Keeps a typed number, its text and its editing state in step. Input from the keyboard signals or
 * the wheel changes the stored value, and commitValue then clamps it, announces it and rewrites
 * the text. mValueEditing decides which of the two formats is shown, so each handler settles it
 * before the text is rewritten.
 */
#include "guicomponents/ValueField.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "base/ErrorValue.h"
#include "gui/MouseEvent.h"
#include "gui/Window.h"
#include "guicomponents/TypedNumber.h"

namespace GuiComponents {

namespace {

constexpr uint32_t kEnabledColor = 0xd7d7d7ff;
constexpr uint32_t kDisabledColor = 0x808080ff;
// Counts the sign and the decimal mark too: "-0.1234" just fits.
constexpr size_t kLongestText = 7;
// The wheel moves a double field by this share of its range per delivered
// unit; the window delivers one notch as 10, so a notch is 1 %.
constexpr double kWheelShare = 1.0 / 1000.0;
// The hover test leaves out the frame's outer pixels on the top and left.
constexpr int kHoverInset = 3;

// A bound that is set must hold exactly T, as any_cast throws for another type, even int for
// double. The maximum is applied last, so it wins if the bounds cross.
template <typename T>
T clampedTo(T value, const boost::any& minimum, const boost::any& maximum) {
  if (!minimum.empty()) value = std::max(value, boost::any_cast<T>(minimum));
  if (!maximum.empty()) value = std::min(value, boost::any_cast<T>(maximum));
  return value;
}

}  // namespace

ValueField::ValueField(Gui::Object* parent, const std::string& displayFormat, const std::string& editFormat)
    : Gui::TextField(parent), mDisplayFormat(displayFormat), mEditFormat(editFormat) {
  mName = "Value Field";
  setFrameVisible(true);
  Gui::TextField::setEnabled(true);
  setClipping(false);
  mEditingStarted.connect([this](Gui::TextField&) { onEditingStarted(); });
  mEditingFinished.connect([this](Gui::TextField&) { onEditingFinished(); });
  mReturnPressed.connect([this](Gui::TextField&) { onEditingFinished(); });
  mEscapePressed.connect([this](Gui::TextField&) { onEditingCancelled(); });
}

ValueField::~ValueField() {
  // The window must not keep a keyboard grab for a field that is gone.
  if (mValueEditing) getWindow()->removeGrab(this);
}

void ValueField::setRange(const boost::any& minimum, const boost::any& maximum) {
  mMinimum = minimum;
  mMaximum = maximum;
}

void ValueField::setValue(int value) {
  mValueType = kInt;
  mIntValue = value;
  updateText();
}

void ValueField::setValue(double value) {
  mDoubleValue = value;
  mValueType = kDouble;
  updateText();
}

int ValueField::getInt() const {
  if (isDouble()) throw ErrorValue("value not an int type");
  return mIntValue;
}

double ValueField::getDouble() const {
  if (!isDouble()) throw ErrorValue("value not a double type");
  return mDoubleValue;
}

void ValueField::setEnabled(bool enabled) {
  setTextColor(enabled ? kEnabledColor : kDisabledColor);
  Gui::TextField::setEnabled(enabled);
}

bool ValueField::acceptText(const std::string& newText) {
  // A lone sign is no number yet, but has to pass or no signed value could be typed.
  if (newText.empty() || newText == "-" || newText == "+") return true;
  if (newText.size() > kLongestText) return false;
  // What begins with a number may still become one: "0," on the way to "0,97".
  if (isDouble()) return readTypedDouble(newText, TypedExtent::kBeginning).has_value();
  return readTypedInt(newText, TypedExtent::kBeginning).has_value();
}

void ValueField::mouseMoveEvent(Gui::MouseEvent& event) {
  Gui::TextField::mouseMoveEvent(event);
  // A disabled field leaves mPointerOver as it was, which is why the wheel handler tests isEnabled
  // as well.
  if (!isEnabled()) return;
  const int left = getX(true);
  const int top = getY(true);
  // With left at 100 and a width of 50, x counts as over from 103 to 149.
  const bool over = event.getX() >= left + kHoverInset && event.getX() < left + mWidth &&
                    event.getY() >= top + kHoverInset && event.getY() < top + mHeight;
  if (over == mPointerOver) return;
  event.addParticipant(this);
  mPointerOver = over;
}

void ValueField::mouseWheelEvent(Gui::MouseEvent& event) {
  Gui::TextField::mouseWheelEvent(event);
  if (!isEnabled() || !mPointerOver) return;
  event.addParticipant(this);
  event.accept();
  // Ends editing without parsing, so half-typed text is dropped and the step starts from the
  // stored value. It also makes the commit show the display format.
  endEditing();
  const double delta = event.getWheelDelta().y;
  if (isDouble()) {
    // With a range of 0 to 1 and a delta of 10 the value moves by 1 * 10 / 1000 = 0.01.
    mDoubleValue += (boost::any_cast<double>(mMaximum) - boost::any_cast<double>(mMinimum)) * delta * kWheelShare;
  } else {
    // An int field moves by the whole part of the delta itself, not by a share of its range.
    mIntValue += static_cast<int>(delta);
  }
  commitValue();
}

void ValueField::commitValue() {
  if (isDouble()) {
    mDoubleValue = clampedTo(mDoubleValue, mMinimum, mMaximum);
    // Raised on every commit, even when the value is unchanged. The text is written afterwards, so
    // a value that a slot sets here is the one shown.
    mValueChanged(boost::any(mDoubleValue));
  } else {
    mIntValue = clampedTo(mIntValue, mMinimum, mMaximum);
    mValueChanged(boost::any(mIntValue));
  }
  updateText();
}

void ValueField::endEditing() {
  // Lets callers end editing unconditionally; the grab is given back only if it was taken.
  if (!mValueEditing) return;
  getWindow()->removeGrab(this);
  setEditing(false);
  mValueEditing = false;
}

// Only a text that is a number as a whole changes the value: "1,2,3" or
// "3x" keep the value as it was, and the commit shows it again.
void ValueField::parseText() {
  const std::string text = getText();
  if (isDouble()) {
    if (const std::optional<double> value = readTypedDouble(text, TypedExtent::kWhole)) mDoubleValue = *value;
  } else {
    if (const std::optional<int> value = readTypedInt(text, TypedExtent::kWhole)) mIntValue = *value;
  }
}

std::string ValueField::formatted(const std::string& format) const {
  // The format must suit the held type, such as %d for int and %f for double, since nothing checks
  // it here. Text beyond 511 characters is cut.
  std::array<char, 512> buffer{};
  if (isDouble()) {
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), mDoubleValue);
  } else {
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), mIntValue);
  }
  return buffer.data();
}

void ValueField::updateText() { setText(formatted(mValueEditing ? mEditFormat : mDisplayFormat)); }

void ValueField::onEditingStarted() {
  if (mValueEditing) return;
  getWindow()->pushGrab(this, Gui::kGrabKeyboard);
  // Has to be set before updateText, which would otherwise pick the display format.
  mValueEditing = true;
  parseText();
  updateText();
}

void ValueField::onEditingFinished() {
  endEditing();
  // The text must be read before commitValue overwrites it.
  parseText();
  commitValue();
}

void ValueField::onEditingCancelled() {
  endEditing();
  // Typing does not touch the stored value, so formatting it again undoes the edit.
  updateText();
}

}  // namespace GuiComponents
