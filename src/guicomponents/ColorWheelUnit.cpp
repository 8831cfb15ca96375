/*
 * Keeps a colour wheel, a luminance slider and four typed rows in step with a three-channel model.
 * An edit of the wheel, the slider or the master row goes through applyWheel, which combines the
 * wheel position with the model's luminance into channel values. A typed channel goes the other
 * way, through modelToWheel, which derives position and luminance from the channels. The luminance
 * is kept in the model, so it has to be stored there before applyWheel runs. No value is written
 * until setModel has supplied a model, which the unit does not own.
 */
#include "guicomponents/ColorWheelUnit.h"

#include <algorithm>
#include <cmath>

#include <boost/any.hpp>

#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/Group.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "guicomponents/BuiltInImage.h"
#include "guicomponents/LuminanceSlider.h"
#include "guicomponents/SliderValue.h"
#include "guicomponents/UnitControls.h"

namespace GuiComponents {

namespace {

// Minus thirty degrees in radians. Its cosine is kHalfRootThree, and wheelToChannels undoes
// channelsToWheel only while the two constants agree.
constexpr double kAngle = -0.5235987755982988;
constexpr double kHalfRootThree = 0.8660254037844386;
using UnitControls::kDisabledColor;
using UnitControls::kEnabledColor;
using UnitControls::kHighlightColor;
using UnitControls::kLabelColor;
// Two hundred steps cover the luminance range [-1, 1], 100 steps per unit; showLuminance and
// onLuminanceSlider have the factor 100 written out and must change with it.
constexpr int kSliderSteps = 200;
constexpr int kValueRight = 101;
constexpr int kLayoutValueRight = 97;
constexpr int kLabelRight = 48;
constexpr int kWheelFromRight = 140;
constexpr int kWheelTop = 17;
constexpr int kFirstRowY = 25;
constexpr int kUnitWidth = 254;
constexpr int kUnitHeight = 154;

// The row of the table is the channel, so the slope, offset and power keys of one colour give the
// same index. An unknown key gives -1, which setChannelHighlighted takes as every field.
int channelOfKey(const std::string& key) {
  static const char* const kKeys[3][3] = {
      {"tarvoRedLogSlope", "tarvoRedLogOffset", "tarvoRedLogPower"},
      {"tarvoGrnLogSlope", "tarvoGrnLogOffset", "tarvoGrnLogPower"},
      {"tarvoBluLogSlope", "tarvoBluLogOffset", "tarvoBluLogPower"},
  };
  for (int channel = 0; channel < 3; ++channel) {
    for (const char* name : kKeys[channel]) {
      if (key == name) return channel;
    }
  }
  return -1;
}

// Uses the object's current width, so adjustSize has to come first whenever the text has changed.
void alignRight(Gui::Object& object, int right, int y) { object.setPosition(right - object.getWidth(), y, false); }

}  // namespace

ColorWheelUnit::Model::~Model() = default;

ColorWheelUnit::RowGroup::RowGroup(Gui::Object* parent, const std::string& name, int rowIndex)
    : index(rowIndex),
      label(std::make_unique<Gui::Label>(parent)),
      valueField(std::make_unique<SliderValue>(parent, "%.04lf", "%.04lf")) {
  label->setText(name);
  label->setTextColor(kLabelColor);
  label->adjustSize();
  valueField->setTextColor(kDisabledColor);
  valueField->setEditWidth(50);
  valueField->adjustSize();
  // Capturing this is sound because the row owns the field and its signal, and the unit holds rows
  // by pointer, so a row never moves.
  valueField->mValueChanged.connect(
      [this](const boost::any& value) { onValueChanged(boost::any_cast<double>(value)); });
}

// Defined here because the header only forward-declares the label and field types, which
// unique_ptr needs complete in order to delete them.
ColorWheelUnit::RowGroup::~RowGroup() = default;

double ColorWheelUnit::RowGroup::getModelValue() const { return model->getChannel(index); }

void ColorWheelUnit::RowGroup::setModelValue(double value) { model->setChannel(index, value); }

void ColorWheelUnit::RowGroup::setRange(double low, double high) {
  minimum = low;
  maximum = high;
  valueField->setRange(low, high);
}

void ColorWheelUnit::RowGroup::show(double value, int right) {
  valueField->setValue(toDisplay(value));
  valueField->adjustSize();
  alignRight(*valueField, right, valueField->getY(false));
}

// Runs in display units: the value is converted, stored through the virtual setModelValue and only
// then passed to the callback, since onChannelRow reads the model again instead of using its
// argument.
void ColorWheelUnit::RowGroup::onValueChanged(double value) {
  // Without a model the unit is not live yet: a typed value has nowhere to go.
  if (!model) return;
  const double stored = fromDisplay(value);
  setModelValue(stored);
  callback(stored);
}

// The index -1 is never used as a channel, because both model accessors are overridden to work on
// the luminance.
ColorWheelUnit::LuminanceRow::LuminanceRow(Gui::Object* parent, const std::string& name)
    : RowGroup(parent, name, -1) {}

// Maps [-1, 1] linearly onto the range: with a range of 0 to 4, luminance 0.5 shows as 0 + 4 *
// 0.75 = 3, and fromDisplay turns 3 back into 0.5.
double ColorWheelUnit::LuminanceRow::toDisplay(double value) const {
  return minimum + (maximum - minimum) * ((value + 1.0) * 0.5);
}

double ColorWheelUnit::LuminanceRow::fromDisplay(double value) const {
  return (value - minimum) / (maximum - minimum) * 2.0 - 1.0;
}

double ColorWheelUnit::LuminanceRow::getModelValue() const { return model->getLuminance(); }

void ColorWheelUnit::LuminanceRow::setModelValue(double value) { model->setLuminance(value); }

ColorWheelUnit::ColorWheelUnit(Gui::Object* parent, const std::string& title, int kind, bool inverted)
    : Gui::Object(parent, -1), mKind(kind) {
  mName = "Color Wheel Unit";
  mGroup = std::make_unique<Gui::Group>(this, mKind < 2 ? 4 : 3);
  mGroup->setTitle(title, 0, 0, 0);
  mWheel = std::make_unique<Gui::ColorWheel>(mGroup.get(), 1.0, inverted);
  mWheel->adjustSize();
  mLuminanceSlider = std::make_unique<LuminanceSlider>(mGroup.get(), 0, inverted);
  mLuminanceSlider->setRange(0, kSliderSteps);
  mLuminanceSlider->setFineAdjustment(true, 0.1, 0.5);
  mResetButton = UnitControls::makeResetButton(mGroup.get(), "Reset to default values");
  mRows[0] = std::make_unique<RowGroup>(mGroup.get(), "Red", 0);
  mRows[1] = std::make_unique<RowGroup>(mGroup.get(), "Green", 1);
  mRows[2] = std::make_unique<RowGroup>(mGroup.get(), "Blue", 2);
  mRows[kMasterRow] = std::make_unique<LuminanceRow>(mGroup.get(), "Master");
  setControlsEnabled(false);

  // The wheel and slider report values while dragging and announce a finished edit only on
  // release.
  mWheel->mValueChanged.connect([this](Gui::Control&, bool dragging) { applyWheel(dragging, true); });
  mWheel->mReleased.connect([this](const std::string& name) { mEditFinished(name); });
  mLuminanceSlider->mValueChanged.connect([this](Gui::Object&, int, bool dragging) { onLuminanceSlider(dragging); });
  mLuminanceSlider->mReleased.connect([this](const std::string& name) { mEditFinished(name); });
  // Slots run in the order they were connected, so the reset is done before the edit is announced.
  mResetButton->clicked.connect([this](Gui::Control&) { reset(); });
  mResetButton->clicked.connect([this](Gui::Control&) { mEditFinished("mButtonReset"); });
  for (int row = 0; row < kMasterRow; ++row) mRows[row]->callback = [this](double) { onChannelRow(); };
  mRows[kMasterRow]->callback = [this](double luminance) { onMasterRow(luminance); };
  resize(kUnitWidth, kUnitHeight);
}

ColorWheelUnit::~ColorWheelUnit() = default;

void ColorWheelUnit::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  // The master row is the last part the constructor creates, so its presence means that everything
  // layout touches exists; a size set earlier is only recorded.
  if (mRows[kMasterRow]) layout(mWidth);
}

void ColorWheelUnit::layout(int width) {
  mGroup->setPosition(0, 0, false);
  mGroup->resize(width, mHeight);
  mWheel->setPosition(width - kWheelFromRight, kWheelTop, false);
  // Lines up the button's right edge with that of the wheel and centres it in the group's content
  // inset, one pixel higher.
  mResetButton->setPosition((width - kWheelFromRight) + mWheel->getWidth() - mResetButton->getWidth(),
                            (mGroup->getContentInset() - mResetButton->getHeight()) / 2 - 1, false);
  int y = kFirstRowY;
  for (int row = 0; row < kMasterRow; ++row) {
    RowGroup& line = *mRows[row];
    alignRight(*line.label, kLabelRight, y);
    alignRight(*line.valueField, kLayoutValueRight, y - 6);
    y += line.valueField->getHeight() - 2;
  }
  RowGroup& master = *mRows[kMasterRow];
  const int fieldStep = master.valueField->getHeight() - 2;
  // Works upwards from the wheel so that the slider's bottom edge lands at the wheel height plus
  // 22. With a wheel of 100, a slider of 20 and a step of 18, the row is at 84 and the slider
  // spans 102 to 122.
  const int masterY = mWheel->getHeight() - mLuminanceSlider->getHeight() - fieldStep + 22;
  alignRight(*master.label, kLabelRight, masterY);
  alignRight(*master.valueField, kLayoutValueRight, masterY - 6);
  mLuminanceSlider->setPosition(master.label->getX(false), masterY + fieldStep, false);
}

// The maximum must differ from the minimum, since modelToWheel, reset and the master row's
// fromDisplay divide by the span. The wheel position is not recomputed here; updateFromModel does
// that.
void ColorWheelUnit::setRange(double minimum, double defaultValue, double maximum) {
  mMinimum = minimum;
  mRange = maximum - minimum;
  mDefault = defaultValue;
  for (auto& row : mRows) row->setRange(minimum, maximum);
}

void ColorWheelUnit::setModel(Model* model) {
  // Only going from no model to one enables the controls and recolours the fields; exchanging one
  // model for another leaves both as they are.
  if (!mModel) {
    setControlsEnabled(true);
    colourFields(kEnabledColor);
  }
  mModel = model;
  for (auto& row : mRows) row->model = model;
  if (mModel) updateFromModel();
}

// Takes the channels as the truth: luminance and wheel position are derived from them, then the
// rows are filled without writing the channels back. The derived luminance does get stored in the
// model.
void ColorWheelUnit::updateFromModel() {
  if (!mModel) return;
  modelToWheel(*mModel, true);
  applyWheel(false, false);
  showLuminance(mModel->getLuminance());
}

void ColorWheelUnit::updateFromModelAndAnnounce() {
  updateFromModel();
  if (mModel) mEditFinished("ColorWheelUnit");
}

void ColorWheelUnit::showModelLuminance() {
  if (mModel) showLuminance(mModel->getLuminance());
}

// Normalises with this unit's range but leaves its wheel alone, so the model passed in need not be
// the one on show.
void ColorWheelUnit::storeLuminanceOf(Model& model) const { modelToWheel(model, false); }

void ColorWheelUnit::setControlsEnabled(bool on) {
  UnitControls::setEnabled(on, *mGroup, *mLuminanceSlider, *mResetButton, nullptr);
  mWheel->setEnabled(on);
}

void ColorWheelUnit::colourFields(uint32_t color) {
  for (auto& row : mRows) row->valueField->setTextColor(color);
}

void ColorWheelUnit::setEnabled(bool on) {
  setControlsEnabled(on);
  colourFields(on ? kEnabledColor : kDisabledColor);
}

// Switches the slider, the reset button and the group as well as the wheel; unlike setEnabled it
// leaves the field colours unchanged.
void ColorWheelUnit::setWheelEnabled(bool on) { setControlsEnabled(on); }

void ColorWheelUnit::setParameterHighlighted(bool on, const std::string& key) {
  setChannelHighlighted(on, channelOfKey(key));
}

// The master field lights up with any single channel, because its level is the mean of all three.
void ColorWheelUnit::setChannelHighlighted(bool on, int channel) {
  const uint32_t color = on ? kHighlightColor : kEnabledColor;
  if (channel < 0 || channel > 2) {
    colourFields(color);
    return;
  }
  mRows[channel]->valueField->setTextColor(color);
  mRows[kMasterRow]->valueField->setTextColor(color);
}

// Maps each channel from [0, 1] to [-1, 1], takes the mean as luminance and turns the deviations
// of red and green into a position; blue's deviation is minus their sum. As the second angle is 0,
// this comes down to y = -dR and x = -(dG + dR / 2) / cos(kAngle). Channels 1, 0.5, 0.5 become 1,
// 0, 0, so luminance is 1/3 and the point is (0, -2/3).
ColorWheelUnit::Wheel ColorWheelUnit::channelsToWheel(double red, double green, double blue) {
  const double sR = 2.0 * red - 1.0;
  const double sG = 2.0 * green - 1.0;
  const double sB = 2.0 * blue - 1.0;
  const double luminance = (sB + (sR + sG)) / 3.0;
  const double dR = sR - luminance;
  const double dG = sG - luminance;
  const double c = std::cos(kAngle);
  const double s = std::sin(kAngle);
  const double c0 = std::cos(0.0);
  const double s0 = std::sin(0.0);
  const double det = s * s0 + c * c0;
  const double x = (c0 / det) * -1.0 * dG + (s / det) * dR;
  const double y = -((c / det) * dR + (s0 / det) * dG);
  return {x, y, luminance};
}

// The inverse of channelsToWheel: the point (0, -2/3) with luminance 1/3 gives spreads 1, 0, 0 and
// so channels 1, 0.5, 0.5.
std::array<double, 3> ColorWheelUnit::wheelToChannels(double x, double y, double luminance) {
  const std::array<double, 3> spreads = {-y + luminance, -kHalfRootThree * x + y * 0.5 + luminance,
                                         kHalfRootThree * x + y * 0.5 + luminance};
  std::array<double, 3> normalised{};
  for (size_t channel = 0; channel < 3; ++channel) {
    // Keeps the channels in range: luminance 0.5 with y = -0.8 gives red a spread of 1.3, which
    // ends as 1.0. The luminance is not adjusted, so the mean of clamped channels can differ from
    // it.
    normalised[channel] = std::clamp((spreads[channel] + 1.0) * 0.5, 0.0, 1.0);
  }
  return normalised;
}

ColorWheelUnit::Wheel ColorWheelUnit::modelToWheel(Model& model, bool moveWheel) const {
  const auto normalised = [&](int channel) { return (model.getChannel(channel) - mMinimum) / mRange; };
  const Wheel wheel = channelsToWheel(normalised(0), normalised(1), normalised(2));
  model.setLuminance(wheel.luminance);
  if (moveWheel) mWheel->setValue(Gui::Xy<double>(wheel.x, wheel.y), true);
  return wheel;
}

// With commit false only the rows are refreshed, for callers whose model already holds the
// channels. A commit while dragging is marked as not final.
void ColorWheelUnit::applyWheel(bool dragging, bool commit) {
  if (!mModel) return;
  const Gui::Xy<double> position = mWheel->getValue();
  const auto normalised = wheelToChannels(position.x, position.y, mModel->getLuminance());
  std::array<double, 3> values{};
  for (size_t channel = 0; channel < 3; ++channel) values[channel] = mRange * normalised[channel] + mMinimum;
  if (commit) mModel->setValues(values[0], values[1], values[2], !dragging);
  showChannels(values[0], values[1], values[2]);
}

void ColorWheelUnit::showChannels(double red, double green, double blue) {
  mRows[0]->show(red, kValueRight);
  mRows[1]->show(green, kValueRight);
  mRows[2]->show(blue, kValueRight);
}

void ColorWheelUnit::showLuminance(double luminance) {
  // Adding 0.5 before the cast rounds to the nearest step, as the sum is not negative for
  // luminance from -1 up: 0 gives 100 and 0.254 gives 125.
  mLuminanceSlider->setValue(static_cast<int>((luminance + 1.0) * 100.0 + 0.5), true, false, false);
  mRows[kMasterRow]->show(luminance, kValueRight);
}

void ColorWheelUnit::onLuminanceSlider(bool dragging) {
  if (!mModel) return;
  // Step 150 becomes luminance 0.5. It is stored before applyWheel, which reads it back to compute
  // the channels.
  mModel->setLuminance((mLuminanceSlider->getValue() - 100) / 100.0);
  showLuminance(mModel->getLuminance());
  applyWheel(dragging, true);
}

// The row has stored its channel already, so only the wheel, the luminance and the other displays
// follow. Rows call back only when they have a model, and setModel gives them the same pointer as
// mModel.
void ColorWheelUnit::onChannelRow() {
  modelToWheel(*mModel, true);
  applyWheel(false, false);
  showLuminance(mModel->getLuminance());
  mEditFinished("ColorWheelUnit");
}

// Keeps the wheel position and shifts the channels to the new level, so here the channels have to
// be committed.
void ColorWheelUnit::onMasterRow(double luminance) {
  mModel->setLuminance(luminance);
  showLuminance(mModel->getLuminance());
  applyWheel(false, true);
  mEditFinished("ColorWheelUnit");
}

void ColorWheelUnit::reset() {
  if (!mModel) return;
  const double n = (mDefault - mMinimum) / mRange;
  // Equal channels have no deviation, so only the luminance matters: a default of 1 in a range of
  // 0 to 2 gives n = 0.5 and luminance 0.
  const Wheel wheel = channelsToWheel(n, n, n);
  mModel->setLuminance(wheel.luminance);
  mWheel->setValue(Gui::Xy<double>(0.0, 0.0), false);
  showLuminance(wheel.luminance);
}

}  // namespace GuiComponents
