#include "platform/gui/GlContext.h"

#include <SDL2/SDL.h>

#include <mutex>

#include "platform/gui/EventPump.h"
#include "platform/gui/SdlWindowHandle.h"

namespace Platform {

namespace {

// A context still current on a thread that ends can never be destroyed (GLX
// defers the destruction until it is released), and SDL frees its per-thread
// data only for threads it started itself. Every thread that makes a context
// current therefore releases it and SDL's data when it ends.
class ThreadEnd {
 public:
  ~ThreadEnd() {
    releaseCurrentGlContext();
    SDL_TLSCleanup();
  }
};

void releaseAtThreadEnd() { thread_local ThreadEnd threadEnd; }

}  // namespace

bool initVideo(std::string& error) {
  static std::once_flag once;
  static bool ok = false;
  static std::string reason;
  std::call_once(once, [] {
    // Our GLEW is built for GLX: never let SDL pick EGL.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Double clicks are made by the toolkit; a press must not be swallowed
    // by the window manager's focus click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    prepareKeyboardInput();
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    finishKeyboardInput();
    if (!ok) reason = SDL_GetError();
  });
  if (!ok) error = reason;
  return ok;
}

NativeWindow createHiddenGlWindow(const char* title, bool stereo, std::string& error) {
  if (!initVideo(error)) return nullptr;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STEREO, stereo ? 1 : 0);
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window) error = SDL_GetError();
  return window;
}

void destroyWindow(NativeWindow window) {
  if (window) SDL_DestroyWindow(asWindow(window));
}

NativeGlContext createGlContext(NativeWindow window, NativeGlContext shareWith, std::string& error) {
  releaseAtThreadEnd();
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  if (shareWith && !previousContext) {
    if (SDL_GL_MakeCurrent(asWindow(window), shareWith) != 0) {
      error = SDL_GetError();
      return nullptr;
    }
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWith ? 1 : 0);
  SDL_GLContext context = SDL_GL_CreateContext(asWindow(window));
  if (!context) error = SDL_GetError();
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  // Creating makes the new context current here; a context current on this
  // thread could not be made current on its owner thread later.
  if (previousContext) {
    SDL_GL_MakeCurrent(previousWindow, previousContext);
  } else {
    SDL_GL_MakeCurrent(asWindow(window), nullptr);
  }
  return context;
}

bool makeGlContextCurrent(NativeWindow window, NativeGlContext context, std::string& error) {
  releaseAtThreadEnd();
  if (SDL_GL_MakeCurrent(asWindow(window), context) == 0) return true;
  error = SDL_GetError();
  return false;
}

void releaseCurrentGlContext() {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(window, nullptr);
}

void deleteGlContext(NativeGlContext context) {
  if (context) SDL_GL_DeleteContext(context);
}

NativeGlContext currentGlContext() { return SDL_GL_GetCurrentContext(); }

NativeWindow currentGlWindow() { return SDL_GL_GetCurrentWindow(); }

void swapGlWindow(NativeWindow window) { SDL_GL_SwapWindow(asWindow(window)); }

bool setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

}  // namespace Platform
