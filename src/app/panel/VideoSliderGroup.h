#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"

namespace Gui {
class Group;
class KovaResource;
class Png;
}  // namespace Gui
namespace GuiComponents {
class SingleVariableSliderUnit;
}
namespace CameraImageCore {
struct LookParameterRow;
}

namespace LMR {

class LookModel;
class TarvoSingleParameterModel;

// A framed group of vertical slider units, each editing one numbered video
// look parameter of the look model. The group follows the look: every change
// re-reads all values, and the change markers colour one or all labels. The
// finished edits of the units pass on through editFinished. The derived
// groups give the sliders and place them. GUI thread only.
class VideoSliderGroup : public Gui::Object {
 public:
  // A slider's range and default are its parameter's, from the look table.
  struct SliderSpec {
    const CameraImageCore::LookParameterRow* parameter;
    const char* label;
    bool inverted;
    Gui::Png* Gui::KovaResource::*skin;
  };

  ~VideoSliderGroup() override;

  // A disabled frame passes no mouse input to the units, which keep their state.
  void setEditingEnabled(bool enabled);
  void refreshFromModel();
  void setAllHighlighted(bool on);
  // Ids that no slider of the group edits are ignored.
  void setParameterHighlighted(unsigned id, bool on);

  size_t getUnitCount() const { return mUnits.size(); }
  GuiComponents::SingleVariableSliderUnit& getUnit(size_t index) { return *mUnits[index]; }
  const TarvoSingleParameterModel& getModel(size_t index) const { return *mModels[index]; }
  Gui::Group& getFrame() { return *mFrame; }

  boost::signals2::signal<void(std::string)> editFinished;

 protected:
  VideoSliderGroup(Gui::Object* parent, LookModel& model, const std::string& title, std::span<const SliderSpec> sliders);

  // The frame over the whole group.
  void placeFrame(int width, int height);
  // Places a unit at (x, 20) with the given size; returns the width it took.
  int placeUnit(size_t index, int x, int width, int height);

 private:
  void forwardEditFinished(const std::string& text);

  std::unique_ptr<Gui::Group> mFrame;
  std::vector<std::unique_ptr<GuiComponents::SingleVariableSliderUnit>> mUnits;
  std::vector<std::unique_ptr<TarvoSingleParameterModel>> mModels;
};

}  // namespace LMR
