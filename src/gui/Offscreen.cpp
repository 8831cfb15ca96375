/*
 * Makes a hidden native window, stereo if the given device context or else a default one says so,
 * and keeps its handle in a copied context marked offscreen until the destructor destroys it.
 */
#include "gui/Offscreen.h"

#include <string>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"

namespace Gui {

Offscreen::Offscreen(Application*, const sefra::OpenGlDeviceContext* deviceContext)
    : mDeviceContext(deviceContext ? *deviceContext : sefra::OpenGlDeviceContext()) {
  std::string reason;
  mWindow = Platform::createHiddenGlWindow("Gui Offscreen Window", mDeviceContext.isStereo(), reason);
  if (!mWindow) throw ErrorValue("Cannot create the offscreen window: %s", reason.c_str());
  mDeviceContext.setHdc(mWindow);
  mDeviceContext.setOffscreen(true);
}

Offscreen::~Offscreen() { Platform::destroyWindow(mWindow); }

}  // namespace Gui
