#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Gui {
class Button;
class Dropdown;
class FileLocator;
class Group;
class Label;
class Object;
}  // namespace Gui

// Small builders shared by the application's dialogs, so that their groups,
// labels and buttons look and behave alike.
namespace LMR::DialogWidgets {

// Titles and actions of two-column layouts.
constexpr uint32_t kTitleColor = 0x919191ff;
// Values and keys.
constexpr uint32_t kValueColor = 0xd7d7d7ff;
constexpr int kButtonWidth = 100;

// A small framed group with its title shadowed in black.
Gui::Group* makeGroup(Gui::Object* parent, const std::string& title);
// A label sized to its text.
Gui::Label* makeLabel(Gui::Object* parent, const std::string& text, uint32_t color);
// A dialog button sized to its text, then 100 pixels wide, calling the
// handler when clicked.
Gui::Button* makeButton(Gui::Object* parent, const std::string& text, std::function<void()> handler);
// Makes current every entry whose text equals the value, byte for byte, and
// shows it; a value equal to none leaves the drop-down as it was.
void selectEntry(Gui::Dropdown& dropdown, const std::string& value);
// The path the user is still typing counts: a confirmation never loses it.
void finishEdit(Gui::FileLocator& locator);
// Dialogs that open from a menu never open over another dialog, a menu or
// a text edit holding the window's input grab; hiding always proceeds.
bool mayChangeVisibility(const Gui::Object& dialog, bool visible);
// The dark grey body under a dialog's title bar, inside its frame.
void drawDarkBody(int width, int height, int titleBarHeight);

}  // namespace LMR::DialogWidgets
