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

}  // namespace

ErrorValue initializeXmpToolkit() {
  {
    std::lock_guard<std::mutex> guard(toolkitLock());
    if (!xmp_init()) return ErrorValue("Can't initialize XMP core toolkit");
  }
  registerXmpNamespaces();
  return ErrorValue();
}

void registerXmpNamespaces() {
  namespace Ns = XmpNamespaces;
  static const char* const table[][2] = {
      {Ns::kImData, "imData"}, {Ns::kTs, "ts"},     {Ns::kSetup, "setup"},   {Ns::kAces, "aces"},
      {Ns::kAcesInterim, "acesInterim"}, {Ns::kKxm, "kxm"}, {Ns::kStArea, "stArea"}, {Ns::kStPoint3D, "stPoint3D"},
  };
  std::lock_guard<std::mutex> guard(toolkitLock());
  XmpStringPtr registered = xmp_string_new();
  for (const auto& entry : table) {
    if (!xmp_register_namespace(entry[0], entry[1], registered)) {
      xmp_string_free(registered);
      throw XMP_Error::last("RegisterNamespace");
    }
  }
  xmp_string_free(registered);
}

ErrorValue terminateXmpToolkit() {
  std::lock_guard<std::mutex> guard(toolkitLock());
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
