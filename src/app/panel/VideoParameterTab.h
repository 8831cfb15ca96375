#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"

namespace LMR {

class LookModel;
class SaturationByHueGroup;
class TonemappingGroup;

// The video look page of the 3D LUT tab: the tone map group beside the
// saturation-by-hue group. Their finished edits come out of editFinished.
class VideoParameterTab : public Gui::Object {
 public:
  VideoParameterTab(Gui::Object* parent, LookModel& model);
  ~VideoParameterTab() override;

  void setSize(int width, int height) override;
  void setEditingEnabled(bool enabled);

  TonemappingGroup& getTonemappingGroup() { return *mTonemapping; }
  SaturationByHueGroup& getSaturationByHueGroup() { return *mSaturationByHue; }

  boost::signals2::signal<void(std::string)> editFinished;

 private:
  void forwardEditFinished(const std::string& text);

  std::unique_ptr<TonemappingGroup> mTonemapping;
  std::unique_ptr<SaturationByHueGroup> mSaturationByHue;
};

}  // namespace LMR
