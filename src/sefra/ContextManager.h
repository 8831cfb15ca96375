#pragma once

#include <map>

#include <boost/thread/mutex.hpp>

#include "sefra/ContextManagerBase.h"
#include "sefra/OpenGlDeviceContext.h"
#include "sefra/RenderingContext.h"

namespace sefra {

template <typename D>
class DeviceManager;

// One shared OpenGL context per owner, all made on the offscreen window and
// sharing objects with the main context (key 0). Only the OpenGL instance is
// built: this build has no OpenCL.
template <typename D>
class ContextManager : public ContextManagerBase {
 public:
  ContextManager(Gpu* gpu, const D& deviceContext, DeviceManager<D>* deviceManager);
  ~ContextManager() override;

  ErrorValue init(void* mainContext) override;
  ErrorValue requestContext(ContextKey key) override;
  ErrorValue useContext(ContextKey key) override;
  ErrorValue releaseContext(ContextKey key) override;
  void* getRenderingContext(ContextKey key) override;
  // The device context of the key's entry, or the manager's own when the key
  // has none. The pointer stays valid until that key is released.
  const DeviceContext* getDeviceContext(ContextKey key) override;
  // A copy of the OpenGL device context getDeviceContext points at.
  D getOpenGlDeviceContext(ContextKey key);

 private:
  ErrorValue requestContextLocked(ContextKey key);

  boost::mutex mMutex;
  D mDeviceContext;
  std::map<ContextKey, RenderingContext> mContexts;
  DeviceManager<D>* mDeviceManager;
  bool mOwnsMainContext = true;
};

extern template class ContextManager<OpenGlDeviceContext>;

}  // namespace sefra
