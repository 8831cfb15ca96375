/*
 * Keeps a map from owner key to rendering context, in which the main context under key 0 must
 * exist with a non-null handle before another key can be requested or used. The expected order is
 * init, then requestContext, useContext and releaseContext for each owner; useContext activates an
 * entry but does not create it. Each of these operations holds one mutex for its whole run, so
 * threads can share the manager.
 */
#include "sefra/ContextManager.h"

#include "base/ErrorValue.h"

namespace sefra {

namespace {

const char* threadWord(ContextKey key) { return key == 0 ? "main thread" : "context thread"; }

}  // namespace

template <typename D>
ContextManager<D>::ContextManager(Gpu* gpu, const D& deviceContext,
                               DeviceManager<D>* deviceManager)
    : ContextManagerBase(gpu), mDeviceContext(deviceContext), mDeviceManager(deviceManager) {}

template <typename D>
ContextManager<D>::~ContextManager() {
  // The keys are copied first because releaseContext erases from the map, which would invalidate
  // the iterator of a loop over it. No lock is taken here, since releaseContext locks the same
  // non-recursive mutex. The main context goes last, after those created from it.
  std::vector<ContextKey> keys;
  for (const auto& entry : mContexts) {
    if (entry.first != 0) keys.push_back(entry.first);
  }
  for (ContextKey key : keys) releaseContext(key);
  mContexts.clear();
}

template <typename D>
ErrorValue ContextManager<D>::init(void* mainContext) {
  if (mainContext) {
    boost::mutex::scoped_lock lock(mMutex);
    // Marks the main context as the caller's, which makes releaseContext(0) succeed without
    // touching it.
    mOwnsMainContext = false;
    RenderingContext adopted;
    adopted.setDeviceContext(mDeviceContext);
    adopted.setHandle(mainContext);
    mContexts[0] = adopted;
    return ErrorValue();
  }
  ErrorValue result = requestContext(0);
  result.append("Error creating context manager.");
  return result;
}

template <typename D>
ErrorValue ContextManager<D>::requestContext(ContextKey key) {
  boost::mutex::scoped_lock lock(mMutex);
  return requestContextLocked(key);
}

// Needs mMutex held by the caller. A key that already has a context succeeds at once and nothing
// is counted, so a single releaseContext undoes any number of requests.
template <typename D>
ErrorValue ContextManager<D>::requestContextLocked(ContextKey key) {
  if (mContexts.count(key)) return ErrorValue();
  const RenderingContext* main = nullptr;
  if (key != 0) {
    auto found = mContexts.find(0);
    if (found == mContexts.end()) return ErrorValue("Cannot create context for thread without main context");
    if (!found->second.getHandle())
      return ErrorValue("Cannot create context for thread without valid main context");
    main = &found->second;
  }
  OpenGlDeviceContext copy(mDeviceContext);
  if (key != 0) copy.setHandleA(nullptr, false);
  RenderingContext context;
  ErrorValue result = context.create(copy, main);
  if (result.isError) {
    result.append("%s context creation failed (1) for the %s.", copy.getFrameworkName().c_str(), threadWord(key));
    return result;
  }
  if (key == 0) {
    // The main context is activated before it is stored, so a failure leaves no entry for key 0
    // and a later request starts afresh. Contexts of other keys are stored without being
    // activated; useContext does that.
    result = context.activate();
    if (result.isError) return result;
  }
  mContexts[key] = context;
  return result;
}

template <typename D>
ErrorValue ContextManager<D>::useContext(ContextKey key) {
  boost::mutex::scoped_lock lock(mMutex);
  ErrorValue result;
  auto main = mContexts.find(0);
  auto found = mContexts.find(key);
  // The main context is checked before the key's own entry, so a missing or invalid main context
  // is the error reported even when the owner has a context.
  if (key != 0 && main == mContexts.end()) {
    result.set("No main context");
  } else if (key != 0 && !main->second.getHandle()) {
    result.set("Main rendering context is invalid");
  } else if (found == mContexts.end()) {
    result.set("No %s context available for the %s. Called sefra::ContextManager::requestContext before?",
               mDeviceContext.getFrameworkName().c_str(), threadWord(key));
  } else {
    result = found->second.activate();
    result.append("Could not activate %s context for the %s",
                  found->second.getDeviceContext().getFrameworkName().c_str(), threadWord(key));
  }
  result.append("Error using context.");
  return result;
}

template <typename D>
ErrorValue ContextManager<D>::releaseContext(ContextKey key) {
  boost::mutex::scoped_lock lock(mMutex);
  if (key == 0 && !mOwnsMainContext) return ErrorValue();
  auto found = mContexts.find(key);
  if (found == mContexts.end()) return ErrorValue();
  ErrorValue result = found->second.release();
  if (result.isError) {
    result.append("Could not release %s context for the %s",
                  found->second.getDeviceContext().getFrameworkName().c_str(), threadWord(key));
  } else {
    // Erased only after a successful release; on failure the entry stays and the release can be
    // repeated.
    mContexts.erase(found);
  }
  result.append("Error releasing context.");
  return result;
}

template <typename D>
void* ContextManager<D>::getRenderingContext(ContextKey key) {
  boost::mutex::scoped_lock lock(mMutex);
  auto found = mContexts.find(key);
  return found == mContexts.end() ? nullptr : found->second.getHandle();
}

template <typename D>
const DeviceContext* ContextManager<D>::getDeviceContext(ContextKey key) {
  boost::mutex::scoped_lock lock(mMutex);
  auto found = mContexts.find(key);
  // The address outlives the lock because std::map does not move its elements when other keys are
  // added or erased.
  return found == mContexts.end() ? &mDeviceContext : &found->second.getDeviceContext();
}

template <typename D>
D ContextManager<D>::getOpenGlDeviceContext(ContextKey key) {
  boost::mutex::scoped_lock lock(mMutex);
  auto found = mContexts.find(key);
  return found == mContexts.end() ? mDeviceContext : found->second.getDeviceContext();
}

// The template bodies are visible only in this source file, so other users link against this
// instantiation. Another device type would need its own line here and in the header.
template class ContextManager<OpenGlDeviceContext>;

}  // namespace sefra
