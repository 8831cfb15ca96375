#pragma once

#include <mutex>

#include "base/ErrorValue.h"

namespace GuiComponents {

// The first error met while an image was being worked on; later errors are
// dropped and nothing clears it.
class ImageContext {
 public:
  virtual ~ImageContext();
  void setError(const ErrorValue& error);
  ErrorValue getError();

 private:
  std::mutex mutex;
  ErrorValue error;
};

}  // namespace GuiComponents
