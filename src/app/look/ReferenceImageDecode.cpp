/*
 * Decodes a still's first frame on a thread of its own and passes the image, or the exception that
 * ended the decode, through a future to take().
 */
#include "app/look/ReferenceImageDecode.h"

#include <utility>

#include "base/ErrorValue.h"
#include "clips/reader/ClipReader.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "platform/ThreadName.h"

namespace LMR {

namespace {

std::unique_ptr<Clips::ClipImage> decodeFirstFrame(const std::string& path) {
  Platform::setCurrentThreadName("ReferenceDecode");
  const std::unique_ptr<Clips::ClipReader> reader = Clips::ClipReaderRegistry::open(path);
  auto image = std::make_unique<Clips::ClipImage>();
  reader->readFrame(0, *image);
  return image;
}

}  // namespace

// mPath is declared before mImage and so is set when the task starts; std::async gives the thread
// its own copy.
ReferenceImageDecode::ReferenceImageDecode(std::string path)
    : mPath(std::move(path)), mImage(std::async(std::launch::async, decodeFirstFrame, mPath)) {}

ReferenceImageDecode::~ReferenceImageDecode() {
  if (mImage.valid()) mImage.wait();
}

// get() leaves the future invalid, even when it rethrows, so a second call ends in the ErrorValue.
std::unique_ptr<Clips::ClipImage> ReferenceImageDecode::take() {
  if (!mImage.valid()) throw ErrorValue("The reference image '%s' was taken already.", mPath.c_str());
  return mImage.get();
}

}  // namespace LMR
