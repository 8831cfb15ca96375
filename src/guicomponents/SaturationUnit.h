#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"
#include "guicomponents/ScalarModel.h"

namespace Gui {
class Button;
class Group;
class Label;
}  // namespace Gui

namespace GuiComponents {

class SaturationSlider;
class SliderValue;

// Edits the CDL saturation (0 to 2, default 1) with a saturation-ramp slider
// working in thousandths, a value field and a reset button. The value lives in
// the application's model; every finished edit is announced.
class SaturationUnit : public Gui::Object {
 public:
  using Model = ScalarModel;

  SaturationUnit(Gui::Object* parent, const std::string& title, int kind);
  ~SaturationUnit() override;

  void setSize(int width, int height) override;

  // Does not enable the controls: the owner calls setEnabled afterwards.
  void setModel(Model* model);
  void updateFromModel();
  // Back to the disabled state without a model, showing 1.
  void clearModel();
  void setEnabled(bool on);
  // As setEnabled, leaving the field's colour alone.
  void setControlsEnabled(bool on);
  void setHighlighted(bool on);
  void reset();

  SaturationSlider& getSlider() { return *mSlider; }
  SliderValue& getValueField() { return *mValueField; }
  Gui::Button& getResetButton() { return *mResetButton; }
  Gui::Group& getGroup() { return *mGroup; }
  Gui::Label& getLabel() { return *mLabel; }

  boost::signals2::signal<void(const std::string&)> mEditFinished;

 private:
  void showValue(double value);
  void onSlider(bool dragging);
  void onValueField(double value);

  int mKind;
  std::unique_ptr<Gui::Group> mGroup;
  std::unique_ptr<Gui::Label> mLabel;
  std::unique_ptr<SaturationSlider> mSlider;
  std::unique_ptr<SliderValue> mValueField;
  std::unique_ptr<Gui::Button> mResetButton;
  Model* mModel = nullptr;
};

}  // namespace GuiComponents
