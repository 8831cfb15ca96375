#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"

namespace Gui {
class Button;
class ColorWheel;
class Group;
class Label;
}  // namespace Gui

namespace GuiComponents {

class LuminanceSlider;
class SliderValue;

// Edits one three-channel look parameter (a CDL slope, offset or power) with
// a colour wheel for the differences between the channels, a luminance slider
// and a "Master" row for their common level, a typed row per channel and a
// reset button. The channels live in the application's model only; every
// finished edit is announced through mEditFinished.
class ColorWheelUnit : public Gui::Object {
 public:
  // The application's side: the three channels and the common level L in
  // [-1, 1] (the mean of the channels, each mapped from its range to [-1, 1]).
  class Model {
   public:
    virtual ~Model();
    virtual void setChannel(int index, double value) = 0;
    // final: the interaction that produced the values has ended.
    virtual void setValues(double red, double green, double blue, bool final) = 0;
    virtual void setLuminance(double value) { luminance = value; }
    virtual double getChannel(int index) = 0;
    virtual double getLuminance() { return luminance; }

    double luminance = 0.0;
  };

  // One labelled value row; channel rows show a channel as it is.
  class RowGroup {
   public:
    RowGroup(Gui::Object* parent, const std::string& name, int index);
    virtual ~RowGroup();

    virtual double toDisplay(double value) const { return value; }
    virtual double fromDisplay(double value) const { return value; }
    virtual double getModelValue() const;
    virtual void setModelValue(double value);

    void setRange(double minimum, double maximum);
    // Shows the value silently, fitted to its text, right-aligned at x.
    void show(double value, int right);

    Model* model = nullptr;
    int index;
    std::function<void(double)> callback;
    double minimum = 0.0;
    double maximum = 1.0;
    std::unique_ptr<Gui::Label> label;
    std::unique_ptr<SliderValue> valueField;

   private:
    void onValueChanged(double value);
  };

  // The "Master" row: shows the level L mapped into the channels' range.
  class LuminanceRow : public RowGroup {
   public:
    LuminanceRow(Gui::Object* parent, const std::string& name);

    double toDisplay(double value) const override;
    double fromDisplay(double value) const override;
    double getModelValue() const override;
    void setModelValue(double value) override;
  };

  ColorWheelUnit(Gui::Object* parent, const std::string& title, int kind, bool inverted);
  ~ColorWheelUnit() override;

  void setSize(int width, int height) override;

  void setRange(double minimum, double defaultValue, double maximum);
  void setModel(Model* model);
  void updateFromModel();
  // updateFromModel, then announces the change as a finished edit.
  void updateFromModelAndAnnounce();
  void showModelLuminance();
  // Recomputes and stores the model's level from its channels.
  void storeLuminanceOf(Model& model) const;
  void setEnabled(bool on);
  void setWheelEnabled(bool on);
  void setParameterHighlighted(bool on, const std::string& key);
  // The fields of channel 0, 1 or 2 (red, green, blue) and the master row;
  // every field for any other channel.
  void setChannelHighlighted(bool on, int channel);
  void reset();

  Gui::ColorWheel& getWheel() { return *mWheel; }
  LuminanceSlider& getLuminanceSlider() { return *mLuminanceSlider; }
  Gui::Button& getResetButton() { return *mResetButton; }
  RowGroup& getRow(int index) { return *mRows[static_cast<size_t>(index)]; }
  Gui::Group& getGroup() { return *mGroup; }

  boost::signals2::signal<void(const std::string&)> mEditFinished;

  static constexpr int kMasterRow = 3;

 private:
  struct Wheel {
    double x;
    double y;
    double luminance;
  };

  static Wheel channelsToWheel(double red, double green, double blue);
  static std::array<double, 3> wheelToChannels(double x, double y, double luminance);
  Wheel modelToWheel(Model& model, bool moveWheel) const;
  void applyWheel(bool dragging, bool commit);
  void showChannels(double red, double green, double blue);
  void showLuminance(double luminance);
  void setControlsEnabled(bool on);
  void colourFields(uint32_t color);
  void onLuminanceSlider(bool dragging);
  void onChannelRow();
  void onMasterRow(double luminance);
  void layout(int width);

  int mKind;
  std::unique_ptr<Gui::Group> mGroup;
  std::unique_ptr<Gui::ColorWheel> mWheel;
  std::unique_ptr<LuminanceSlider> mLuminanceSlider;
  std::unique_ptr<Gui::Button> mResetButton;
  std::array<std::unique_ptr<RowGroup>, 4> mRows;
  Model* mModel = nullptr;
  double mMinimum = 0.0;
  double mRange = 1.0;
  double mDefault = 0.0;
};

}  // namespace GuiComponents
