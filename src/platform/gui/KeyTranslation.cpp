/*
 * Maps X keysyms to Windows virtual-key numbers and tells which keysyms are modifier keys.
 * Contiguous ranges are tested first and single symbols by a switch, and a keysym that matches
 * neither still gets a number. Neither function keeps any state, so the order of calls does not
 * matter.
 */
#include "platform/gui/KeyTranslation.h"

#include <X11/keysym.h>
#include <X11/XF86keysym.h>

namespace Platform {

int virtualKeyForKeysym(std::uint32_t keysym) {
  // Lower-case letters fold onto the capitals: XK_c is XK_a + 2 and gives 'C' (0x43), the same as
  // XK_C.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>(keysym - XK_a) + 'A';
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>(keysym);
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>(keysym);
  if (keysym >= XK_F1 && keysym <= XK_F24) return 0x70 + static_cast<int>(keysym - XK_F1);
  // Keypad digits stay apart from the main row: XK_KP_3 gives 0x63, XK_3 gives 0x33.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return 0x60 + static_cast<int>(keysym - XK_KP_0);
  switch (keysym) {
    case XK_Up: case XK_KP_Up: return 0x26;
    case XK_Left: case XK_KP_Left: return 0x25;
    case XK_Right: case XK_KP_Right: return 0x27;
    case XK_Down: case XK_KP_Down: return 0x28;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: case XK_ISO_Level3_Shift: case XK_Mode_switch:
      return 0x12;
    case XK_Shift_L: case XK_Shift_R: return 0x10;
    case XK_Control_L: case XK_Control_R: return 0x11;
    case XK_Delete: case XK_KP_Delete: return 0x2E;
    // X reports Shift+Tab as ISO_Left_Tab, which must remain the Tab key here.
    case XK_Tab: case XK_ISO_Left_Tab: case XK_KP_Tab: return 0x09;
    case XK_BackSpace: return 0x08;
    case XK_Return: case XK_KP_Enter: return 0x0D;
    case XK_Escape: return 0x1B;
    case XK_space: case XK_KP_Space: return 0x20;
    case XK_Prior: case XK_KP_Prior: return 0x21;
    case XK_Next: case XK_KP_Next: return 0x22;
    case XK_End: case XK_KP_End: return 0x23;
    case XK_Home: case XK_KP_Home: return 0x24;
    case XK_Select: return 0x29;
    case XK_Print: return 0x2C;
    case XK_Insert: case XK_KP_Insert: return 0x2D;
    case XK_Help: return 0x2F;
    case XK_Clear: case XK_KP_Begin: return 0x0C;
    case XK_Pause: return 0x13;
    case XK_Caps_Lock: return 0x14;
    case XK_Super_L: return 0x5B;
    case XK_Super_R: return 0x5C;
    case XK_Menu: return 0x5D;
    case XK_Num_Lock: return 0x90;
    case XK_Scroll_Lock: return 0x91;
    // The result lies in 0xE0 to 0xFF and is not unique: semicolon (0x3B) and left bracket (0x5B)
    // both give 0xFB.
    default: return 0xE0 | static_cast<int>(keysym & 0x1F);
  }
}

bool isModifierKeysym(std::uint32_t keysym) {
  switch (keysym) {
    case XK_Shift_L: case XK_Shift_R: case XK_Control_L: case XK_Control_R: case XK_Alt_L: case XK_Alt_R:
      return true;
    default:
      return false;
  }
}

}  // namespace Platform
