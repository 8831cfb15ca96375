/*
 * Puts one resource table into a window class and answers the skin getters of its base from it.
 * The base is a template parameter, so windows built on different bases draw with the same skin
 * code. Each getter reads its table field when called and hands out the plain pointer, which the
 * caller does not own.
 */
#pragma once

#include "gui/KovaResource.h"

namespace Gui {

// Declarations are enough, as the getters pass these pointers on without looking into the objects.
class Font;
class Png;

// Answers a window's skin getters from the application's built-in resource
// table: the application's main window and the test windows that draw the
// real skins take it on over their own window base.
template <typename Base>
class WithKovaResources : public Base {
 public:
  using Base::Base;

  // The same table under two types: the base's code sees it as a plain Resource, while code that
  // knows this class gets the full KovaResource from getResources().
  Resource* getResource() override { return &mResources; }
  KovaResource* getResources() { return &mResources; }
  const KovaResource* getResources() const { return &mResources; }

  // Each override needs a virtual function of the same signature in Base, or the template does not
  // compile for it. While Base's own constructor or destructor runs, calls reach Base's versions
  // instead, since mResources does not exist then.
  Font* getDefaultFont() override { return mResources.mFont10; }
  Font* getItalicFont() override { return mResources.mFont10Italic; }
  Png* getButtonImage() override { return mResources.mButtonImage; }
  Png* getRadioButtonImage() override { return mResources.mRadioButtonImage; }
  Png* getCheckboxImage() override { return mResources.mCheckboxImage; }
  Png* getScrollbarImage() override { return mResources.mScrollbarImage; }
  Png* getSliderImage() override { return mResources.mSliderImage; }
  Png* getTextFieldImage() override { return mResources.mTextFieldImage; }
  Png* getTabImage() override { return mResources.mTabImage; }
  Png* getTabCloseImage() override { return mResources.mTabCloseImage; }
  Png* getFileLocatorImage() override { return mResources.mButtonFileLocatorImage; }
  Png* getTooltipImage() override { return mResources.mTooltipImage; }
  Png* getDropdownImage() override { return mResources.mDropdownImage; }
  Png* getDropdownArrowImage() override { return mResources.mDropdownArrowImage; }
  Png* getDropdownListImage() override { return mResources.mDropdownListImage; }
  Png* getColorWheelImage() override { return mResources.mColorWheelImage; }
  Png* getColorWheelPickerImage() override { return mResources.mColorWheelPickerImage; }
  // Dialog, message box and group titles share mFont12, so replacing that font in the table
  // changes all three; message box text has mFont11 to itself among these getters.
  Font* getDialogTitleFont() override { return mResources.mFont12; }
  Png* getDialogImage() override { return mResources.mDialog; }
  Png* getDialogShadowImage() override { return mResources.mDialogShadow; }
  Font* getMessageBoxTitleFont() override { return mResources.mFont12; }
  Font* getMessageBoxTextFont() override { return mResources.mFont11; }
  Font* getGroupTitleFont() override { return mResources.mFont12; }
  Png* getGroupWithTitleImage() override { return mResources.mGroupWithTitle; }
  Png* getGroupWithoutTitleImage() override { return mResources.mGroupWithoutTitle; }
  Png* getGroupSmallImage() override { return mResources.mGroupSmall; }
  Png* getGroupSeparatorImage() override { return mResources.mGroupSeparator; }
  Png* getTreeArrowRightImage() override { return mResources.mTreeIconArrowRight; }
  Png* getTreeArrowDownImage() override { return mResources.mTreeIconArrowDown; }
  Png* getTreeProgressImage() override { return mResources.mTreeProgressImage; }
  Png* getWarningIconImage() override { return mResources.mIconWarningTriangleSmall; }
  Png* getBorderSunkenImage() override { return mResources.mBorderSunkenImage; }

  // Destroyed after everything a derived window owns and before the base:
  // the objects the table owns go before the window's tree.
  KovaResource mResources;
};

}  // namespace Gui
