/*
 * Offers two checkable buttons that switch a browser between list and preview. Both buttons come
 * from makeButton, whose click handler calls setViewType, so a click and a call from code take the
 * same path: update both check marks, store the mode, then raise viewTypeChanged.
 */
#include "guicomponents/TreeViewSwitcher.h"

#include "gui/Button.h"
#include "gui/KovaResource.h"
#include "gui/Window.h"

namespace GuiComponents {

namespace {

// Normal, hover, hover while checked, checked and pressed frames.
constexpr int kSkinStates = 27;
constexpr int kButtonGap = 2;
constexpr double kToolTipDelaySeconds = 1.5;

// Null without a window or when its resource is of another type; the buttons then get a null skin.
Gui::KovaResource* resourcesOf(Gui::Window* window) {
  return window ? dynamic_cast<Gui::KovaResource*>(window->getResource()) : nullptr;
}

}  // namespace

TreeViewSwitcher::TreeViewSwitcher(Gui::Object* parent) : Gui::Object(parent, -1) {
  mName = "Tree View Switcher";
  Gui::KovaResource* resources = resourcesOf(mWindow);
  listButton = makeButton(resources ? resources->mButtonTreeViewNormal : nullptr, List, "List mode");
  previewButton = makeButton(resources ? resources->mButtonTreeViewListThumbs : nullptr, Preview, "Preview mode");
  // Set directly and not through setViewType, so construction raises no signal; it matches
  // viewType's initial List.
  listButton->setChecked(true);
  // Both buttons must exist before the switcher is resized, because setSize dereferences them.
  resize(listButton->getWidth() + previewButton->getWidth() + kButtonGap, listButton->getHeight());
}

TreeViewSwitcher::~TreeViewSwitcher() = default;

std::unique_ptr<Gui::Button> TreeViewSwitcher::makeButton(Gui::Png* skin, ViewType type, const char* toolTip) {
  auto button = std::make_unique<Gui::Button>(this);
  button->setSkinStates(kSkinStates);
  button->setSkin(skin);
  button->clicked.connect([this, type](Gui::Control&) { setViewType(type); });
  button->adjustSize();
  button->setToolTip(toolTip, kToolTipDelaySeconds);
  return button;
}

void TreeViewSwitcher::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  listButton->setPosition(0, 0, false);
  previewButton->setPosition(listButton->getWidth() + kButtonGap, 0, false);
}

void TreeViewSwitcher::setViewType(ViewType type) {
  // The signal comes last, so a slot that asks getViewType already sees the new mode.
  listButton->setChecked(type == List);
  previewButton->setChecked(type == Preview);
  viewType = type;
  viewTypeChanged(type);
}

}  // namespace GuiComponents
