#include "platform/gui/GlContext.h"

#include <GL/glx.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xproto.h>

#include <cstring>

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

using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);
using QueryExtensions = const char* (*)(Display*, int);

struct X11Window {
  Display* display = nullptr;
  ::Window window = 0;
};

bool x11Window(NativeWindow window, X11Window& x11) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(asWindow(window), &info) || info.subsystem != SDL_SYSWM_X11) return false;
  x11.display = info.info.x11.display;
  x11.window = info.info.x11.window;
  return x11.display != nullptr && x11.window != 0;
}

bool namesExtension(const char* list, const char* name) {
  const size_t length = std::strlen(name);
  for (const char* at = list ? std::strstr(list, name) : nullptr; at; at = std::strstr(at + length, name)) {
    const bool starts = at == list || at[-1] == ' ';
    if (starts && (at[length] == ' ' || at[length] == '\0')) return true;
  }
  return false;
}

// The driver resizes its back buffer only when it next looks at the window
// (after a swap), so a copy right after the window changed size can ask
// for pixels the buffer does not have yet. The server then refuses the
// image put (BadValue), and Xlib's default handler would end the process:
// a refused copy is caught here, and the caller shows the frame by a swap.
thread_local bool tCopying = false;
thread_local bool tCopyRefused = false;
int gShmOpcode = -1;
XErrorHandler gPreviousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
  const bool put = error->request_code == X_PutImage || error->request_code == gShmOpcode;
  if (tCopying && put) {
    tCopyRefused = true;
    return 0;
  }
  return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

// The address of a GLX function is no proof that the driver has it (a
// dispatching library hands out stubs for any name): the display's
// extension list decides.
CopySubBuffer copySubBufferOf(Display* display) {
  static std::once_flag once;
  static CopySubBuffer copy = nullptr;
  std::call_once(once, [display] {
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!query || !namesExtension(query(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer")) return;
    copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "MIT-SHM", &gShmOpcode, &event, &error)) gShmOpcode = -1;
    gPreviousHandler = XSetErrorHandler(onXError);
  });
  return copy;
}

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

bool canCopyGlBackRegions(NativeWindow window) {
  X11Window x11;
  return x11Window(window, x11) && copySubBufferOf(x11.display) != nullptr;
}

bool copyGlBackRegion(NativeWindow window, int x, int y, int width, int height) {
  X11Window x11;
  if (!x11Window(window, x11)) return false;
  const CopySubBuffer copy = copySubBufferOf(x11.display);
  if (!copy) return false;
  if (width <= 0 || height <= 0) return true;
  tCopying = true;
  tCopyRefused = false;
  copy(x11.display, x11.window, x, y, width, height);
  // The refusal of an image put that does not wait for its reply arrives
  // later: waiting here keeps it with this copy.
  XSync(x11.display, False);
  tCopying = false;
  return !tCopyRefused;
}

bool setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

}  // namespace Platform
