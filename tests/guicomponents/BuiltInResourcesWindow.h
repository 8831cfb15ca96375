#pragma once

#include <utility>

#include "gui/KovaResource.h"

namespace GuiComponentsTest {

// Answers the resource getters the viewer and the overlays use from the
// application's built-in resource table, loaded into the window itself.
template <typename Base>
class WithBuiltInResources : public Base {
 public:
  template <typename... Arguments>
  explicit WithBuiltInResources(Arguments&&... arguments) : Base(std::forward<Arguments>(arguments)...) {
    mResources.load(this);
  }

  Gui::Resource* getResource() override { return &mResources; }
  Gui::Font* getDefaultFont() override { return mResources.mFont10; }
  Gui::Png* getGroupWithoutTitleImage() override { return mResources.mGroupWithoutTitle; }
  Gui::Png* getDialogShadowImage() override { return mResources.mDialogShadow; }

  // Declared last so that the objects it owns go before the window's tree.
  Gui::KovaResource mResources;
};

}  // namespace GuiComponentsTest
