/*
 * Runs the same free on request and on destruction; it has nothing to release and reports success.
 */
#include "sefra/OpenCLStorage.h"

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"

namespace sefra {

OpenCLStorage::~OpenCLStorage() {
  const ErrorValue result = free();
  if (result.isError) logError("%s", result.message.c_str());
}

ErrorValue OpenCLStorage::free() { return ErrorValue(); }

}  // namespace sefra
