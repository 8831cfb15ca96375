#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"
#include "guicomponents/ScalarModel.h"

namespace Gui {
class Button;
class Group;
class Png;
}  // namespace Gui

namespace GuiComponents {

class GenericSlider;
class SliderValue;

// Edits one scalar look parameter with a strip-image slider, a value field and
// a reset button in a titled group. The value lives in the application's
// model; every change is written to it at once and every finished edit is
// announced through mEditFinished.
class SingleVariableSliderUnit : public Gui::Object {
 public:
  using Model = ScalarModel;

  SingleVariableSliderUnit(Gui::Object* parent, const std::string& title, int kind, Gui::Png* image, double minimum,
                           double maximum, bool vertical, double defaultValue, bool inverted);
  ~SingleVariableSliderUnit() override;

  void setSize(int width, int height) override;

  // Does not enable the controls: the owner calls setEnabled afterwards.
  void setModel(Model* model);
  void updateFromModel();
  // Back to the disabled state without a model, showing the default.
  void clearModel();
  void setEnabled(bool on);
  void setHighlighted(bool on);
  void reset();

  GenericSlider& getSlider() { return *mSlider; }
  SliderValue& getValueField() { return *mValueField; }
  Gui::Button& getResetButton() { return *mResetButton; }
  Gui::Group& getGroup() { return *mGroup; }
  // The slider position of a value, truncated.
  int positionOf(double value) const;

  boost::signals2::signal<void(const std::string&)> mEditFinished;

 private:
  void showValue(double value);
  void onSlider(bool dragging);
  void onValueField(double value);

  int mKind;
  std::unique_ptr<Gui::Group> mGroup;
  std::unique_ptr<GenericSlider> mSlider;
  std::unique_ptr<SliderValue> mValueField;
  std::unique_ptr<Gui::Button> mResetButton;
  Model* mModel = nullptr;
  double mMinimum;
  double mMaximum;
  double mDefault;
  bool mVertical;
};

}  // namespace GuiComponents
