/*
 * Puts the look model's slope, offset, power and saturation on four controls. An edit in a unit
 * goes to its adaptor, which passes it to the matching LookModel setter; the other way,
 * lookChanged makes the units read the values back through the same adaptors. The adaptors keep no
 * values of their own, so the look model holds the only copy. Two marker signals drive the
 * highlighting, either for everything at once or for one channel found through the look parameter
 * table.
 */
#include "app/panel/SlopeOffsetPowerTab.h"

#include <boost/bind/bind.hpp>

#include "app/look/LookModel.h"
#include "colorcore/cores/cicLookParameterTable.h"

namespace LMR {

namespace {

namespace Table = CameraImageCore::LookParameterTable;

constexpr int kUnitGap = 6;

// Lets the three getChannel methods share one body: the getter is passed as a member pointer,
// fills all three channels, and one is picked. The index is not checked, so it must be 0, 1 or 2.
double channelOf(void (LookModel::*getter)(double[3]), LookModel& model, int index) {
  double values[3];
  (model.*getter)(values);
  return values[index];
}

}  // namespace

void SlopeOffsetPowerTab::CdlModelAdaptor::setChannel(int index, double value) {
  // The look model takes the three channels only together, so the other two are read first and
  // written back unchanged. With slope 1.0, 1.2, 0.9, setChannel(1, 1.5) ends in setValues(1.0,
  // 1.5, 0.9, true). As setValues and getChannel are virtual, this one body serves slope, offset
  // and power.
  double values[3] = {getChannel(0), getChannel(1), getChannel(2)};
  values[index] = value;
  setValues(values[0], values[1], values[2], true);
}

// The final flag is dropped, here and in the other adaptors, so an intermediate value of a drag
// reaches the look model just as the last one does.
void SlopeOffsetPowerTab::SlopeModel::setValues(double red, double green, double blue, bool) {
  mLookModel->setSlope({red, green, blue});
}

double SlopeOffsetPowerTab::SlopeModel::getChannel(int index) {
  return channelOf(&LookModel::getSlope, *mLookModel, index);
}

void SlopeOffsetPowerTab::OffsetModel::setValues(double red, double green, double blue, bool) {
  mLookModel->setOffset({red, green, blue});
}

double SlopeOffsetPowerTab::OffsetModel::getChannel(int index) {
  return channelOf(&LookModel::getOffset, *mLookModel, index);
}

void SlopeOffsetPowerTab::PowerModel::setValues(double red, double green, double blue, bool) {
  mLookModel->setPower({red, green, blue});
}

double SlopeOffsetPowerTab::PowerModel::getChannel(int index) {
  return channelOf(&LookModel::getPower, *mLookModel, index);
}

void SlopeOffsetPowerTab::SaturationModel::setValue(double value, bool) { mLookModel->setSaturation(value); }

double SlopeOffsetPowerTab::SaturationModel::getValue() {
  double value = 0.0;
  mLookModel->getSaturation(value);
  return value;
}

SlopeOffsetPowerTab::SlopeOffsetPowerTab(Gui::Object* parent, LookModel& model)
    : Gui::Object(parent, -1),
      mLookModel(&model),
      mSlopeModel(std::make_unique<SlopeModel>(model)),
      mOffsetModel(std::make_unique<OffsetModel>(model)),
      mPowerModel(std::make_unique<PowerModel>(model)),
      mSaturationModel(std::make_unique<SaturationModel>(model)) {
  mName = "LMR Slope Offset Power Tab";
  mSlope_1 = std::make_unique<GuiComponents::ColorWheelUnit>(this, "Slope", 0, false);
  mSlope_1->setRange(0.5, 1.0, 2.0);
  mOffset = std::make_unique<GuiComponents::ColorWheelUnit>(this, "Offset", 1, false);
  mOffset->setRange(-0.5, 0.0, 0.5);
  mPower = std::make_unique<GuiComponents::ColorWheelUnit>(this, "Power", 1, true);
  mPower->setRange(0.5, 1.0, 2.0);
  mSaturation = std::make_unique<GuiComponents::SaturationUnit>(this, "Saturation", 2);

  // The panel starts from a neutral slope and power.
  mSlopeModel->setValues(1.0, 1.0, 1.0, false);
  mPowerModel->setValues(1.0, 1.0, 1.0, false);

  // The neutral values above went through setSlope and setPower into the shared look model, before
  // this tab listens to lookChanged; no refresh can therefore reach a unit that has no model yet.
  mSlope_1->setModel(mSlopeModel.get());
  mSlope_1->setEnabled(true);
  mOffset->setModel(mOffsetModel.get());
  mOffset->setEnabled(true);
  mPower->setModel(mPowerModel.get());
  mPower->setEnabled(true);
  mSaturation->setModel(mSaturationModel.get());
  mSaturation->setEnabled(true);

  // Bound member slots: the connections end with the tab.
  model.lookChanged.connect(boost::signals2::signal<void()>::slot_type(&SlopeOffsetPowerTab::refreshFromModel, this));
  model.parameterChangeMarker.connect(boost::signals2::signal<void(unsigned, bool)>::slot_type(
      &SlopeOffsetPowerTab::setParameterHighlighted, this, boost::placeholders::_1, boost::placeholders::_2));
  model.cdlChangeMarker.connect(boost::signals2::signal<void(bool)>::slot_type(&SlopeOffsetPowerTab::setAllHighlighted,
                                                                               this, boost::placeholders::_1));
  // The braced list needs all four signals to have the same type, so a unit with another signal
  // type has to be connected separately.
  for (auto* unitSignal :
       {&mSlope_1->mEditFinished, &mOffset->mEditFinished, &mPower->mEditFinished, &mSaturation->mEditFinished})
    unitSignal->connect([this](const std::string& text) { forwardEditFinished(text); });
}

// The units are declared after the adaptors and are therefore destroyed before them, so no unit is
// left with a pointer to a dead adaptor. Keep that order in the class.
SlopeOffsetPowerTab::~SlopeOffsetPowerTab() = default;

void SlopeOffsetPowerTab::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  const int step = mSlope_1->getWidth() + kUnitGap;
  // Centres the row, using the slope wheel's width as the pitch for all three wheels. At width
  // 800, with wheels 180 wide and a saturation unit 100 wide, step is 186 and x is (800 - 558 -
  // 100) / 2 = 71, which leaves 71 on the right too. A tab narrower than the row gives a negative
  // x. Units are only moved, never resized here.
  const int x = (width - 3 * step - mSaturation->getWidth()) / 2;
  mSlope_1->setPosition(x, height - mSlope_1->getHeight(), false);
  mOffset->setPosition(x + step, height - mOffset->getHeight(), false);
  mPower->setPosition(x + 2 * step, height - mPower->getHeight(), false);
  mSaturation->setPosition(x + 3 * step, height - mSaturation->getHeight(), false);
}

void SlopeOffsetPowerTab::setEditingEnabled(bool enabled) {
  mSlope_1->setWheelEnabled(enabled);
  mOffset->setWheelEnabled(enabled);
  mPower->setWheelEnabled(enabled);
  mSaturation->setEnabled(enabled);
}

void SlopeOffsetPowerTab::refreshFromModel() {
  mSlope_1->updateFromModel();
  mOffset->updateFromModel();
  mPower->updateFromModel();
  mSaturation->updateFromModel();
}

void SlopeOffsetPowerTab::setAllHighlighted(bool on) {
  mSlope_1->setParameterHighlighted(on, std::string());
  mOffset->setParameterHighlighted(on, std::string());
  mPower->setParameterHighlighted(on, std::string());
  mSaturation->setHighlighted(on);
}

// The table row gives both the unit, through its effect, and the channel within it. Ids without a
// row and rows with another effect change nothing, which matters because the marker signal is not
// limited to this tab's parameters.
void SlopeOffsetPowerTab::setParameterHighlighted(unsigned id, bool on) {
  const CameraImageCore::LookParameterRow* row = Table::find(static_cast<int>(id));
  if (row == nullptr) return;
  switch (row->effect) {
    case CameraImageCore::LookEffect::kCdlSaturation:
      mSaturation->setHighlighted(on);
      break;
    case CameraImageCore::LookEffect::kCdlSlope:
      mSlope_1->setChannelHighlighted(on, row->channel);
      break;
    case CameraImageCore::LookEffect::kCdlOffset:
      mOffset->setChannelHighlighted(on, row->channel);
      break;
    case CameraImageCore::LookEffect::kCdlPower:
      mPower->setChannelHighlighted(on, row->channel);
      break;
    default:
      break;
  }
}

void SlopeOffsetPowerTab::forwardEditFinished(const std::string& text) { editFinished(text); }

}  // namespace LMR
