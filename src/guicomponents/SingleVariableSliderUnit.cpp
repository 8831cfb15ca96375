/*
 * Ties a slider, a number field and a reset button to one model value between a given minimum and
 * maximum. Edits are written to the model, and the controls then show what getValue returns, so
 * they follow the model even where it alters the number. Slider movement goes through onSlider and
 * typed numbers through onValueField; showValue updates both controls together. Without a model,
 * edits and resets do nothing.
 */
#include "guicomponents/SingleVariableSliderUnit.h"

#include <algorithm>

#include <boost/any.hpp>

#include "gui/Button.h"
#include "gui/Group.h"
#include "guicomponents/GenericSlider.h"
#include "guicomponents/SliderValue.h"
#include "guicomponents/UnitControls.h"

namespace GuiComponents {

namespace {

// One step is 1/200 of the range: 0.02 for a range of 0 to 4. Typed values reach the model without
// being bound to these steps.
constexpr int kPositions = 200;
constexpr int kHorizontalGroupWidth = 130;
constexpr int kHorizontalGroupHeight = 120;

}  // namespace

// The maximum must differ from the minimum, since positionOf divides by their difference.
SingleVariableSliderUnit::SingleVariableSliderUnit(Gui::Object* parent, const std::string& title, int kind,
                                                   Gui::Png* image, double minimum, double maximum, bool vertical,
                                                   double defaultValue, bool inverted)
    : Gui::Object(parent, -1), mKind(kind), mMinimum(minimum), mMaximum(maximum), mDefault(defaultValue),
      mVertical(vertical) {
  mName = "Single Variable Slider";
  mGroup = std::make_unique<Gui::Group>(this, mVertical ? 5 : (mKind < 2 ? 4 : 3));
  mGroup->setTitle(title, 0, 0, 0);
  mGroup->setEnabled(false);
  mSlider = std::make_unique<GenericSlider>(mGroup.get(), image, mVertical ? 1 : 0, inverted);
  mSlider->setRange(0, kPositions);
  mSlider->setFineAdjustment(true, 0.2, 1.0);
  mSlider->lockInput();
  mValueField = std::make_unique<SliderValue>(mGroup.get(), "%.04lf", "%.04lf");
  mValueField->setRange(mMinimum, mMaximum);
  mValueField->setTextColor(UnitControls::kDisabledColor);
  mResetButton = UnitControls::makeResetButton(mGroup.get(), "");
  mResetButton->setEnabled(false);
  // No model is set and no handler connected yet, so this only fills the controls.
  showValue(mDefault);

  mSlider->mValueChanged.connect([this](Gui::Object&, int, bool dragging) { onSlider(dragging); });
  mSlider->mReleased.connect([this](const std::string& name) { mEditFinished(name); });
  mValueField->mValueChanged.connect([this](const boost::any& value) { onValueField(boost::any_cast<double>(value)); });
  // Connected before the announcing handler, so listeners of mEditFinished find the default
  // already written.
  mResetButton->clicked.connect([this](Gui::Control&) { reset(); });
  mResetButton->clicked.connect([this](Gui::Control&) { mEditFinished("mButtonReset"); });
}

SingleVariableSliderUnit::~SingleVariableSliderUnit() = default;

void SingleVariableSliderUnit::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  // A size set before the last control exists must not touch the missing ones.
  if (!mResetButton) return;
  mGroup->setPosition(0, 0, false);
  if (mVertical) {
    mGroup->resize(mWidth, mHeight);
    // The slider stands right of the centre line and the button left of it, with their lower edges
    // level. With a slider 100 high and a button 16 high, the button's y is 98 and both end at
    // 114; the field starts at 115.
    const int centre = std::max(mWidth / 2, 0);
    mSlider->setPosition(centre + 1, 14, false);
    mResetButton->setPosition(centre - mResetButton->getWidth() - 1,
                              mSlider->getHeight() + 14 - mResetButton->getHeight(), false);
    mValueField->setPosition((mWidth - mValueField->getWidth()) / 2, mSlider->getHeight() + 15, false);
    return;
  }
  // The horizontal layout ignores the requested size for its group: the positions below are fixed
  // offsets within 130 by 120, with the button's right edge at 125.
  mGroup->resize(kHorizontalGroupWidth, kHorizontalGroupHeight);
  mResetButton->setPosition(125 - mResetButton->getWidth(),
                            (mGroup->getContentInset() - mResetButton->getHeight()) / 2 - 1, false);
  mSlider->setPosition(0, 15, false);
  mValueField->setPosition(mSlider->getWidth(), 10, false);
}

int SingleVariableSliderUnit::positionOf(double value) const {
  // For a range of 0 to 4, the value 1.019 gives 50.95 and so position 50. Values outside the
  // range are not clamped here.
  return static_cast<int>((value - mMinimum) / (mMaximum - mMinimum) * kPositions);
}

void SingleVariableSliderUnit::setModel(Model* model) {
  // Null is accepted: the controls then keep the value last shown, since updateFromModel does
  // nothing.
  mModel = model;
  updateFromModel();
}

void SingleVariableSliderUnit::updateFromModel() {
  if (mModel) showValue(mModel->getValue());
}

void SingleVariableSliderUnit::clearModel() {
  // Goes first, so that showing the default cannot reach the model being let go.
  mModel = nullptr;
  setEnabled(false);
  showValue(mDefault);
}

void SingleVariableSliderUnit::setEnabled(bool on) {
  UnitControls::setEnabled(on, *mGroup, *mSlider, *mResetButton, mValueField.get());
}

void SingleVariableSliderUnit::setHighlighted(bool on) {
  // Switching off sets the enabled colour whatever the unit's state, so use it on an enabled unit.
  mValueField->setTextColor(on ? UnitControls::kHighlightColor : UnitControls::kEnabledColor);
}

void SingleVariableSliderUnit::showValue(double value) {
  mSlider->setValue(positionOf(value), true, false, false);
  mValueField->setValue(value);
}

void SingleVariableSliderUnit::onSlider(bool dragging) {
  // Without a model the unit is not live: the slider has nothing to edit.
  if (!mModel) return;
  // The inverse of positionOf: for a range of -1 to 1, position 50 gives 2 * 0.25 - 1 = -0.5.
  const double value = (mMaximum - mMinimum) * (mSlider->getValue() / static_cast<double>(kPositions)) + mMinimum;
  mModel->setValue(value, !dragging);
  showValue(mModel->getValue());
}

void SingleVariableSliderUnit::onValueField(double value) {
  if (!mModel) return;
  // Typed input counts as a finished interaction, hence final is true.
  mModel->setValue(value, true);
  showValue(mModel->getValue());
  mEditFinished("SingleVariableSliderUnit");
}

void SingleVariableSliderUnit::reset() {
  if (!mModel) return;
  // Written as not final. The announcement comes from the second click handler, so a direct call
  // to reset announces nothing.
  mModel->setValue(mDefault, false);
  showValue(mModel->getValue());
}

}  // namespace GuiComponents
