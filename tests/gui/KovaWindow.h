/*
 * Adds the resource getters to whatever window class is given as Base, so that widgets under a
 * test window find their fonts and images. The getters all read the single mResources member, and
 * Base's constructors are inherited unchanged. What they return is borrowed: it belongs to the
 * window's resource table, so callers must not delete it or keep it longer than the window.
 */
#pragma once

#include "gui/KovaResource.h"
#include "gui/Window.h"

namespace GuiTest {

// Answers the window's resource getters from the application's built-in
// resource table, as the application's main window does.
template <typename Base>
class WithKovaResources : public Base {
 public:
  using Base::Base;

  // Only usable once the window is fully constructed: while Base's constructor or destructor runs,
  // C++ does not dispatch to these overrides, and mResources does not exist then.
  Gui::Resource* getResource() override { return &mResources; }
  // Each call gives the same font object, so a change made through the pointer reaches every
  // widget that uses it.
  Gui::Font* getDefaultFont() override { return mResources.mFont10; }
  Gui::Font* getItalicFont() override { return mResources.mFont10Italic; }
  Gui::Png* getButtonImage() override { return mResources.mButtonImage; }
  Gui::Png* getRadioButtonImage() override { return mResources.mRadioButtonImage; }
  Gui::Png* getCheckboxImage() override { return mResources.mCheckboxImage; }
  Gui::Png* getScrollbarImage() override { return mResources.mScrollbarImage; }
  Gui::Png* getSliderImage() override { return mResources.mSliderImage; }
  Gui::Png* getTextFieldImage() override { return mResources.mTextFieldImage; }
  Gui::Png* getTabImage() override { return mResources.mTabImage; }
  Gui::Png* getTabCloseImage() override { return mResources.mTabCloseImage; }
  Gui::Png* getFileLocatorImage() override { return mResources.mButtonFileLocatorImage; }
  Gui::Png* getTooltipImage() override { return mResources.mTooltipImage; }
  Gui::Png* getDropdownImage() override { return mResources.mDropdownImage; }
  Gui::Png* getDropdownArrowImage() override { return mResources.mDropdownArrowImage; }
  Gui::Png* getDropdownListImage() override { return mResources.mDropdownListImage; }
  Gui::Png* getColorWheelImage() override { return mResources.mColorWheelImage; }
  Gui::Png* getColorWheelPickerImage() override { return mResources.mColorWheelPickerImage; }
  // Dialog, message box and group titles all share this one 12 font object, so altering it for one
  // alters the others.
  Gui::Font* getDialogTitleFont() override { return mResources.mFont12; }
  Gui::Png* getDialogImage() override { return mResources.mDialog; }
  Gui::Png* getDialogShadowImage() override { return mResources.mDialogShadow; }
  Gui::Font* getMessageBoxTitleFont() override { return mResources.mFont12; }
  Gui::Font* getMessageBoxTextFont() override { return mResources.mFont11; }
  Gui::Font* getGroupTitleFont() override { return mResources.mFont12; }
  Gui::Png* getGroupWithTitleImage() override { return mResources.mGroupWithTitle; }
  Gui::Png* getGroupWithoutTitleImage() override { return mResources.mGroupWithoutTitle; }
  Gui::Png* getGroupSmallImage() override { return mResources.mGroupSmall; }
  Gui::Png* getGroupSeparatorImage() override { return mResources.mGroupSeparator; }
  Gui::Png* getTreeArrowRightImage() override { return mResources.mTreeIconArrowRight; }
  Gui::Png* getTreeArrowDownImage() override { return mResources.mTreeIconArrowDown; }
  Gui::Png* getTreeProgressImage() override { return mResources.mTreeProgressImage; }
  // The message box test passes this image as its icon and derives the expected layout from the
  // image's width.
  Gui::Png* getWarningIconImage() override { return mResources.mIconWarningTriangleSmall; }
  Gui::Png* getBorderSunkenImage() override { return mResources.mBorderSunkenImage; }

  // Declared last so that the objects it owns go before the window's tree.
  Gui::KovaResource mResources;
};

}  // namespace GuiTest
