#include "metadata/xmp/XmpToolkit.h"

#include <exempi/xmp.h>

#include <mutex>

#include "metadata/xmp/XMP_Error.h"
#include "metadata/xmp/XmpNamespaces.h"

namespace Kmc {

namespace {

std::mutex& toolkitLock() {
  static std::mutex lock;
  return lock;
}

// Starts not yet matched by a stop, under the lock.
int startCount = 0;

void registerUnderLock() {
  namespace Ns = XmpNamespaces;
  static const char* const table[][2] = {
      {Ns::kImData, "imData"}, {Ns::kTs, "ts"},     {Ns::kSetup, "setup"},   {Ns::kAces, "aces"},
      {Ns::kAcesInterim, "acesInterim"}, {Ns::kKxm, "kxm"}, {Ns::kStArea, "stArea"}, {Ns::kStPoint3D, "stPoint3D"},
  };
  XmpStringPtr registered = xmp_string_new();
  for (const auto& entry : table) {
    if (!xmp_register_namespace(entry[0], entry[1], registered)) {
      xmp_string_free(registered);
      throw XMP_Error::last("RegisterNamespace");
    }
  }
  xmp_string_free(registered);
}

}  // namespace

// The namespaces live as long as the toolkit: they are registered by the
// start that brings it up, not again by every later one (a sidecar each).
ErrorValue initializeXmpToolkit() {
  std::lock_guard<std::mutex> guard(toolkitLock());
  if (!xmp_init()) return ErrorValue("Can't initialize XMP core toolkit");
  ++startCount;
  if (startCount == 1) registerUnderLock();
  return ErrorValue();
}

void registerXmpNamespaces() {
  std::lock_guard<std::mutex> guard(toolkitLock());
  registerUnderLock();
}

ErrorValue terminateXmpToolkit() {
  std::lock_guard<std::mutex> guard(toolkitLock());
  if (startCount > 0) --startCount;
  xmp_terminate();
  return ErrorValue();
}

XmpToolkitScope::XmpToolkitScope() {
  try {
    started = initializeXmpToolkit();
  } catch (...) {
    terminateXmpToolkit();
    throw;
  }
}

XmpToolkitScope::~XmpToolkitScope() {
  if (!started.isError) terminateXmpToolkit();
}

}  // namespace Kmc
