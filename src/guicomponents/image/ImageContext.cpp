/*
 * Guards one error slot with a mutex, so that several threads can report and read at the same
 * time.
 */
#include "guicomponents/image/ImageContext.h"

namespace GuiComponents {

ImageContext::~ImageContext() = default;

void ImageContext::setError(const ErrorValue& newError) {
  std::lock_guard<std::mutex> lock(mutex);
  // Only a value with isError set occupies the slot.
  if (error.isError) return;
  error.message = newError.message;
  error.code = newError.code;
  error.isError = newError.isError;
}

ErrorValue ImageContext::getError() {
  std::lock_guard<std::mutex> lock(mutex);
  return error;
}

}  // namespace GuiComponents
