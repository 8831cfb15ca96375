/*
 * Brings up the settings, the hidden window and the GPU object, then makes context 0 current and
 * loads the OpenGL functions. Teardown runs the other way round for OpenGL: the GPU object goes
 * before the main context.
 */
#include "gui/Application.h"

#include "base/ErrorValue.h"
#include "gui/Offscreen.h"
#include "gui/Settings.h"
#include "platform/gui/GlContext.h"
#include "sefra/ContextManagerBase.h"
#include "sefra/DeviceContext.h"
#include "sefra/GlLibrary.h"
#include "sefra/Gpu.h"

namespace Gui {

Application::Application(const std::string& name, const sefra::OpenGlDeviceContext* deviceContext,
                         sefra::ContextManagerBase* customContextManager)
    : mName(name) {
  mGpu = std::make_unique<sefra::Gpu>();
  mSettings = std::make_unique<Settings>(mName);
  mOffscreen = std::make_unique<Offscreen>(this, deviceContext);
  try {
    throwOnError(mGpu->init(mOffscreen->getDeviceContext(), customContextManager, nullptr));
    sefra::ContextManagerBase* contexts = mGpu->getContextManager(sefra::kFrameworkOpenGl);
    // With a custom manager mMainContext stays null, so deleteMainContext leaves that manager's
    // context alone.
    if (!customContextManager) mMainContext = contexts->getRenderingContext(0);
    throwOnError(contexts->requestContext(0));
    throwOnError(contexts->useContext(0));
    std::string reason;
    // Loading needs a current context, hence after useContext.
    if (!sefra::GlLibrary::loadFunctions(reason)) throw ErrorValue("Glew init failed '%s'.\n", reason.c_str());
  } catch (...) {
    // The destructor does not run when the constructor throws, and mMainContext is a raw pointer,
    // so it is released here.
    mGpu.reset();
    deleteMainContext();
    throw;
  }
}

Application::~Application() {
  // The settings are written before the GL objects go; the main context,
  // which the context manager never deletes, goes with the application.
  mSettings.reset();
  mGpu.reset();
  deleteMainContext();
}

void Application::deleteMainContext() {
  if (!mMainContext) return;
  // The context is released from this thread before it is deleted.
  if (Platform::currentGlContext() == mMainContext) Platform::releaseCurrentGlContext();
  Platform::deleteGlContext(mMainContext);
  mMainContext = nullptr;
}

bool Application::checkSingleInstance(const std::string&) { return true; }

}  // namespace Gui
