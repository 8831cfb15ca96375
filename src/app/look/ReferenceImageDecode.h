#pragma once

#include <future>
#include <memory>
#include <string>

#include "clips/reader/ClipImage.h"

namespace LMR {

// The first frame of a still, decoded on a thread of its own from the moment
// the object is made: the reference picture decodes while the program sets
// up OpenGL and its window. Decoding needs no OpenGL.
class ReferenceImageDecode {
 public:
  explicit ReferenceImageDecode(std::string path);
  ReferenceImageDecode(const ReferenceImageDecode&) = delete;
  ReferenceImageDecode& operator=(const ReferenceImageDecode&) = delete;
  // Waits for a decode nobody took.
  ~ReferenceImageDecode();

  const std::string& path() const { return mPath; }
  // Waits for the decode and hands its image over, once. Throws the decode's
  // ErrorValue (an unreadable or damaged file).
  std::unique_ptr<Clips::ClipImage> take();

 private:
  std::string mPath;
  std::future<std::unique_ptr<Clips::ClipImage>> mImage;
};

}  // namespace LMR
