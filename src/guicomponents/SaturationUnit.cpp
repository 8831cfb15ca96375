/*
 * Shows one model value in a slider and a number field and writes edits of either back to the
 * model. After a write the value is read back through updateFromModel, so both controls show what
 * the model kept, even if it altered the number. Slider positions are thousandths of the value.
 * Without a model, edits are ignored.
 */
#include "guicomponents/SaturationUnit.h"

#include <boost/any.hpp>

#include "gui/Button.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "guicomponents/SaturationSlider.h"
#include "guicomponents/SliderValue.h"
#include "guicomponents/UnitControls.h"

namespace GuiComponents {

namespace {

constexpr int kPerUnit = 1000;
constexpr int kDefaultPosition = 1000;
constexpr double kMaximum = 2.0;

int positionOf(double value) { return static_cast<int>(value * kPerUnit + 0.5); }

}  // namespace

SaturationUnit::SaturationUnit(Gui::Object* parent, const std::string& title, int kind)
    : Gui::Object(parent, -1), mKind(kind) {
  mName = "Saturation Unit";
  mGroup = std::make_unique<Gui::Group>(this, mKind < 2 ? 4 : 3);
  mGroup->setTitle(title, 0, 0, 0);
  mGroup->setEnabled(false);
  mLabel = std::make_unique<Gui::Label>(mGroup.get());
  mLabel->setText("Saturation");
  mLabel->setTextColor(UnitControls::kLabelColor);
  mLabel->adjustSize();
  mSlider = std::make_unique<SaturationSlider>(mGroup.get(), 0);
  mSlider->setRange(0, static_cast<int>(kMaximum * kPerUnit));
  mSlider->setFineAdjustment(true, 0.2, 1.0);
  mSlider->lockInput();
  mValueField = std::make_unique<SliderValue>(mGroup.get(), "%.04lf", "%.04lf");
  mValueField->setRange(0.0, kMaximum);
  mValueField->setTextColor(UnitControls::kDisabledColor);
  mResetButton = UnitControls::makeResetButton(mGroup.get(), "Reset to default value");
  mResetButton->setEnabled(false);
  // Comes before the signals are connected, so showing the initial value calls no handler.
  showValue(1.0);

  mSlider->mValueChanged.connect([this](Gui::Object&, int, bool dragging) { onSlider(dragging); });
  mSlider->mReleased.connect([this](const std::string& name) { mEditFinished(name); });
  mValueField->mValueChanged.connect([this](const boost::any& value) { onValueField(boost::any_cast<double>(value)); });
  // The two click handlers run in the order they are connected, so the reset is done before
  // mEditFinished tells listeners.
  mResetButton->clicked.connect([this](Gui::Control&) { reset(); });
  mResetButton->clicked.connect([this](Gui::Control&) { mEditFinished("mButtonReset"); });
  resize(130, 154);
}

SaturationUnit::~SaturationUnit() = default;

void SaturationUnit::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  // The reset button is the last control created; once it exists, the others do too.
  if (!mResetButton) return;
  mGroup->setPosition(0, 0, false);
  mGroup->resize(mWidth, mHeight);
  mResetButton->setPosition(mWidth - mResetButton->getWidth() - 14,
                            (mGroup->getContentInset() - mResetButton->getHeight()) / 2 - 1, false);
  // Centres the combined height of slider and field. With a slider 105 wide, the slider ends at x
  // = 116 and the field at 122, whatever the field's own width.
  const int top = (mHeight - mSlider->getHeight() - mValueField->getHeight()) / 2;
  mLabel->setPosition(11, top, false);
  mValueField->setPosition(mSlider->getWidth() + 17 - mValueField->getWidth(), top - 6, false);
  mSlider->setPosition(11, mLabel->getHeight() + top + 7, false);
}

void SaturationUnit::setModel(Model* model) {
  // The unit never deletes the model, so the model must outlive it or be taken away with
  // clearModel.
  mModel = model;
  updateFromModel();
}

void SaturationUnit::updateFromModel() {
  if (mModel) showValue(mModel->getValue());
}

void SaturationUnit::clearModel() {
  // Cleared first, so that showing 1.0 below cannot be written into the old model.
  mModel = nullptr;
  setEnabled(false);
  showValue(1.0);
}

void SaturationUnit::setEnabled(bool on) {
  UnitControls::setEnabled(on, *mGroup, *mSlider, *mResetButton, mValueField.get());
}

void SaturationUnit::setControlsEnabled(bool on) {
  UnitControls::setEnabled(on, *mGroup, *mSlider, *mResetButton, nullptr);
}

void SaturationUnit::setHighlighted(bool on) {
  mValueField->setTextColor(on ? UnitControls::kHighlightColor : UnitControls::kEnabledColor);
}

void SaturationUnit::showValue(double value) {
  // Also runs inside onSlider, through updateFromModel, so a change signal sent from here would
  // lead back into that handler.
  mSlider->setValue(positionOf(value), true, false, false);
  mValueField->setValue(value);
}

void SaturationUnit::onSlider(bool dragging) {
  // Without a model the unit is not live: the slider has nothing to edit.
  if (!mModel) return;
  // Position 1500 is written as 1.5, and as final only when not dragging.
  mModel->setValue(mSlider->getValue() / static_cast<double>(kPerUnit), !dragging);
  updateFromModel();
}

void SaturationUnit::onValueField(double value) {
  if (!mModel) return;
  mModel->setValue(value, true);
  updateFromModel();
  // A typed value has no slider release to announce it, so the announcement is made here.
  mEditFinished("SaturationUnit");
}

// Writes nothing to the model itself; it relies on the slider's change signal reaching onSlider.
void SaturationUnit::reset() { mSlider->setValue(kDefaultPosition, false, false, false); }

}  // namespace GuiComponents
