/*
 * Gives a window class a set of resource getters that return null, so it can be used without
 * loading an image or a font. The template sits between the base and the concrete test window and
 * passes the base's constructors through. It keeps no state, so a getter's answer does not depend
 * on when it is called. Each getter overrides a virtual of the base: a base that lacks one, or
 * declares it with another signature, fails to compile.
 */
#pragma once

#include "gui/Window.h"

namespace GuiTest {

// Answers every resource getter with null: the tests and benchmarks that use
// it draw no skins.
template <typename Base>
class WithoutResources : public Base {
 public:
  using Base::Base;

  // Code that reaches skins through the resource object has to test for null first; the font and
  // image getters below ask the same of their callers.
  Gui::Resource* getResource() override { return nullptr; }
  Gui::Font* getDefaultFont() override { return nullptr; }
  Gui::Font* getItalicFont() override { return nullptr; }
  Gui::Png* getButtonImage() override { return nullptr; }
  Gui::Png* getRadioButtonImage() override { return nullptr; }
  Gui::Png* getCheckboxImage() override { return nullptr; }
  Gui::Png* getScrollbarImage() override { return nullptr; }
  Gui::Png* getSliderImage() override { return nullptr; }
  Gui::Png* getTextFieldImage() override { return nullptr; }
  Gui::Png* getTabImage() override { return nullptr; }
  Gui::Png* getTabCloseImage() override { return nullptr; }
  Gui::Png* getFileLocatorImage() override { return nullptr; }
  Gui::Png* getTooltipImage() override { return nullptr; }
  Gui::Png* getDropdownImage() override { return nullptr; }
  Gui::Png* getDropdownArrowImage() override { return nullptr; }
  Gui::Png* getDropdownListImage() override { return nullptr; }
  Gui::Png* getColorWheelImage() override { return nullptr; }
  Gui::Png* getColorWheelPickerImage() override { return nullptr; }
  Gui::Font* getDialogTitleFont() override { return nullptr; }
  Gui::Png* getDialogImage() override { return nullptr; }
  Gui::Png* getDialogShadowImage() override { return nullptr; }
  Gui::Font* getMessageBoxTitleFont() override { return nullptr; }
  Gui::Font* getMessageBoxTextFont() override { return nullptr; }
  Gui::Font* getGroupTitleFont() override { return nullptr; }
  Gui::Png* getGroupWithTitleImage() override { return nullptr; }
  Gui::Png* getGroupWithoutTitleImage() override { return nullptr; }
  Gui::Png* getGroupSmallImage() override { return nullptr; }
  Gui::Png* getGroupSeparatorImage() override { return nullptr; }
  Gui::Png* getTreeArrowRightImage() override { return nullptr; }
  Gui::Png* getTreeArrowDownImage() override { return nullptr; }
  Gui::Png* getTreeProgressImage() override { return nullptr; }
  Gui::Png* getWarningIconImage() override { return nullptr; }
  Gui::Png* getBorderSunkenImage() override { return nullptr; }
};

}  // namespace GuiTest
