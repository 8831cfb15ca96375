/*
 * Sets two slider groups side by side on one page, hands the editing switch to both and merges
 * their editFinished signals into its own. The groups follow the look model by themselves.
 */
#include "app/panel/VideoParameterTab.h"

#include "app/panel/SaturationByHueGroup.h"
#include "app/panel/TonemappingGroup.h"

namespace LMR {

VideoParameterTab::VideoParameterTab(Gui::Object* parent, LookModel& model)
    : Gui::Object(parent, -1) {
  mTonemapping = std::make_unique<TonemappingGroup>(this, model);
  mSaturationByHue = std::make_unique<SaturationByHueGroup>(this, model);
  mTonemapping->editFinished.connect([this](const std::string& text) { forwardEditFinished(text); });
  mSaturationByHue->editFinished.connect([this](const std::string& text) { forwardEditFinished(text); });
}

VideoParameterTab::~VideoParameterTab() {
  mSaturationByHue.reset();
  mTonemapping.reset();
}

void VideoParameterTab::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  mTonemapping->setPosition(0, 20, false);
  mTonemapping->resize(width / 4 + 65, height - 25);
  // The second group starts from the first one's actual width. If resize is taken as asked, width
  // 800 gives 265 for the first, x = 285 and 510 for the second, which ends 5 short of the edge.
  const int x = mTonemapping->getWidth() + 20;
  mSaturationByHue->setPosition(x, 20, false);
  mSaturationByHue->resize(width - x - 5, height - 25);
}

void VideoParameterTab::setEditingEnabled(bool enabled) {
  mTonemapping->setEditingEnabled(enabled);
  mSaturationByHue->setEditingEnabled(enabled);
}

void VideoParameterTab::forwardEditFinished(const std::string& text) { editFinished(text); }

}  // namespace LMR
