#pragma once

#include "metadata/xmp/KmcErrorValue.h"

namespace Kmc {

// Starts the XMP toolkit and registers the mapping's namespaces. Starts and
// stops are counted under one lock, so any thread may start at any time and
// the toolkit stays up while a start is not yet matched by a stop.
ErrorValue initializeXmpToolkit();
// Registers imData, ts, setup, aces, acesInterim, kxm, stArea and stPoint3D;
// registering again under the same prefix succeeds. Throws XMP_Error.
void registerXmpNamespaces();
ErrorValue terminateXmpToolkit();

// Starts the toolkit for one scope and stops it on every way out.
class XmpToolkitScope {
 public:
  XmpToolkitScope();
  ~XmpToolkitScope();
  XmpToolkitScope(const XmpToolkitScope&) = delete;
  XmpToolkitScope& operator=(const XmpToolkitScope&) = delete;
  const ErrorValue& result() const { return started; }

 private:
  ErrorValue started;
};

}  // namespace Kmc
