/*
 * Builds one model and one slider unit for each specification and keeps them in two vectors where
 * equal indexes belong together. Edits run from unit to model to look model; the look model's
 * signals come back as refreshes and highlights. Construction goes frame, models, units, then
 * connections, and destruction undoes the ownership in an order that matters.
 */
#include "app/panel/VideoSliderGroup.h"

#include <boost/bind/bind.hpp>

#include "app/look/LookModel.h"
#include "app/panel/TarvoSingleParameterModel.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "gui/Group.h"
#include "guicomponents/BuiltInImage.h"
#include "guicomponents/SingleVariableSliderUnit.h"

namespace LMR {

namespace {

constexpr int kSliderFrameType = 4;
constexpr int kUnitKind = 2;
constexpr int kUnitTop = 20;

}  // namespace

VideoSliderGroup::VideoSliderGroup(Gui::Object* parent, LookModel& model, const std::string& title,
                                   std::span<const SliderSpec> sliders)
    : Gui::Object(parent, -1) {
  mFrame = std::make_unique<Gui::Group>(this, kSliderFrameType);
  mFrame->setTitle(title, 0, 0, 0);
  mFrame->setEnabled(true);
  for (const SliderSpec& slider : sliders) {
    // The parameter pointer is used unchecked here and below, so each specification needs a valid
    // table row.
    const auto id = static_cast<unsigned>(slider.parameter->id);
    mModels.push_back(std::make_unique<TarvoSingleParameterModel>(model, id, slider.label));
  }
  for (const SliderSpec& slider : sliders) {
    mUnits.push_back(std::make_unique<GuiComponents::SingleVariableSliderUnit>(
        mFrame.get(), slider.label, kUnitKind, GuiComponents::builtInImage(*this, slider.skin),
        slider.parameter->minValue, slider.parameter->maxValue, true, slider.parameter->defaultValue, slider.inverted));
  }
  // Pairs by index, which holds because both loops above walk the same specifications in the same
  // order.
  for (size_t i = 0; i < mUnits.size(); ++i) {
    mUnits[i]->setModel(mModels[i].get());
    mUnits[i]->setEnabled(true);
  }

  // Bound member slots: the connections end with the group.
  model.lookChanged.connect(boost::signals2::signal<void()>::slot_type(&VideoSliderGroup::refreshFromModel, this));
  model.videoChangeMarker.connect(boost::signals2::signal<void(bool)>::slot_type(
      &VideoSliderGroup::setAllHighlighted, this, boost::placeholders::_1));
  model.parameterChangeMarker.connect(boost::signals2::signal<void(unsigned, bool)>::slot_type(
      &VideoSliderGroup::setParameterHighlighted, this, boost::placeholders::_1, boost::placeholders::_2));
  for (auto& unit : mUnits) {
    unit->mEditFinished.connect([this](const std::string& text) { forwardEditFinished(text); });
  }
}

// The models are declared after the units, so default destruction would free them first and leave
// the units with dangling pointers; hence the explicit order.
VideoSliderGroup::~VideoSliderGroup() {
  // The units point at the models: they go first, last made first.
  while (!mUnits.empty()) mUnits.pop_back();
  while (!mModels.empty()) mModels.pop_back();
  // The frame is the parent the units were built with, so it outlives them.
  mFrame.reset();
}

void VideoSliderGroup::setEditingEnabled(bool enabled) { mFrame->setEnabled(enabled); }

void VideoSliderGroup::refreshFromModel() {
  for (auto& unit : mUnits) unit->updateFromModel();
}

void VideoSliderGroup::setAllHighlighted(bool on) {
  for (auto& unit : mUnits) unit->setHighlighted(on);
}

// Compares ids rather than looking one up, so if two sliders edit the same parameter both are
// highlighted.
void VideoSliderGroup::setParameterHighlighted(unsigned id, bool on) {
  for (size_t i = 0; i < mUnits.size(); ++i) {
    if (mModels[i]->getParameterId() == id) mUnits[i]->setHighlighted(on);
  }
}

void VideoSliderGroup::placeFrame(int width, int height) {
  mFrame->setPosition(0, 0, false);
  mFrame->resize(width, height);
}

// The index is unchecked and must be below the unit count. The width is read back after resizing,
// so callers can place the next unit by what this one really occupies.
int VideoSliderGroup::placeUnit(size_t index, int x, int width, int height) {
  GuiComponents::SingleVariableSliderUnit& unit = *mUnits[index];
  unit.setPosition(x, kUnitTop, false);
  unit.resize(width, height);
  return unit.getWidth();
}

void VideoSliderGroup::forwardEditFinished(const std::string& text) { editFinished(text); }

}  // namespace LMR
