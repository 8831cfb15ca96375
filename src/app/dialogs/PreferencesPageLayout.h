#pragma once

namespace Gui {
class Label;
}

// The page layout both tabs of the preferences share: framed groups down the
// page with a right-aligned label before each control.
namespace LMR::PreferencesPageLayout {

constexpr int kGroupX = 16;
constexpr int kFirstGroupY = 64;
constexpr int kGroupGap = 22;
constexpr int kControlX = 130;
constexpr int kControlWidth = 360;
constexpr int kLabelRight = 110;

// The label's right edge at kLabelRight, its top at y.
void placeLabel(Gui::Label& label, int y);

}  // namespace LMR::PreferencesPageLayout
