#include "sefra/OpenCLStorage.h"

#include <cstdio>

#include "base/ErrorValue.h"

namespace sefra {

OpenCLStorage::~OpenCLStorage() {
  const ErrorValue result = free();
  if (result.isError) std::fprintf(stderr, "%s\n", result.message.c_str());
}

ErrorValue OpenCLStorage::free() { return ErrorValue(); }

}  // namespace sefra
