#pragma once
// A native window handle of this layer is an SDL window.
#include <SDL2/SDL.h>

#include "platform/gui/NativeHandles.h"

namespace Platform {

inline SDL_Window* asWindow(NativeWindow window) { return static_cast<SDL_Window*>(window); }

}  // namespace Platform
