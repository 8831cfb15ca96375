#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/SaturationUnit.h"

namespace LMR {

class LookModel;

// The CDL page of the look panel: slope, offset and power wheels and the
// saturation control side by side, each editing the look model directly
// through a small adaptor. Every change of the look makes all four re-read
// it; their finished edits pass on through editFinished. A look-model
// ErrorValue is not caught here. GUI thread only.
class SlopeOffsetPowerTab : public Gui::Object {
 public:
  // A wheel's three channels on one CDL function of the look model; the
  // wheel's common level lives only here.
  class CdlModelAdaptor : public GuiComponents::ColorWheelUnit::Model {
   public:
    CdlModelAdaptor(const char* name, LookModel& model) : mName(name), mLookModel(&model) {}

    // Read-modify-write of the three channels.
    void setChannel(int index, double value) override;
    const char* getName() const { return mName; }

   protected:
    const char* mName;
    LookModel* mLookModel;
  };

  class SlopeModel : public CdlModelAdaptor {
   public:
    explicit SlopeModel(LookModel& model) : CdlModelAdaptor("Slope", model) {}
    void setValues(double red, double green, double blue, bool final) override;
    double getChannel(int index) override;
  };

  class OffsetModel : public CdlModelAdaptor {
   public:
    explicit OffsetModel(LookModel& model) : CdlModelAdaptor("Offset", model) {}
    void setValues(double red, double green, double blue, bool final) override;
    double getChannel(int index) override;
  };

  class PowerModel : public CdlModelAdaptor {
   public:
    explicit PowerModel(LookModel& model) : CdlModelAdaptor("Power", model) {}
    void setValues(double red, double green, double blue, bool final) override;
    double getChannel(int index) override;
  };

  class SaturationModel : public GuiComponents::SaturationUnit::Model {
   public:
    explicit SaturationModel(LookModel& model) : mLookModel(&model) {}
    void setValue(double value, bool final) override;
    double getValue() override;

   private:
    LookModel* mLookModel;
  };

  SlopeOffsetPowerTab(Gui::Object* parent, LookModel& model);
  ~SlopeOffsetPowerTab() override;

  void setSize(int width, int height) override;
  void setEditingEnabled(bool enabled);
  void refreshFromModel();
  void setAllHighlighted(bool on);
  // The CDL parameter ids (CameraImageCore::ParameterId::kCdl...); others
  // are ignored.
  void setParameterHighlighted(unsigned id, bool on);

  GuiComponents::ColorWheelUnit& getSlopeUnit() { return *mSlope_1; }
  GuiComponents::ColorWheelUnit& getOffsetUnit() { return *mOffset; }
  GuiComponents::ColorWheelUnit& getPowerUnit() { return *mPower; }
  GuiComponents::SaturationUnit& getSaturationUnit() { return *mSaturation; }
  SlopeModel& getSlopeModel() { return *mSlopeModel; }

  boost::signals2::signal<void(std::string)> editFinished;

 private:
  void forwardEditFinished(const std::string& text);

  LookModel* mLookModel;
  std::unique_ptr<SlopeModel> mSlopeModel;
  std::unique_ptr<OffsetModel> mOffsetModel;
  std::unique_ptr<PowerModel> mPowerModel;
  std::unique_ptr<SaturationModel> mSaturationModel;
  std::unique_ptr<GuiComponents::ColorWheelUnit> mSlope_1;
  std::unique_ptr<GuiComponents::ColorWheelUnit> mOffset;
  std::unique_ptr<GuiComponents::ColorWheelUnit> mPower;
  std::unique_ptr<GuiComponents::SaturationUnit> mSaturation;
};

}  // namespace LMR
