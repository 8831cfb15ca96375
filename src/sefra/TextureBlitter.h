#pragma once

#include <cstdint>

namespace sefra {

class Texture;

// Copies a texture into a rectangle of another through a pair of frame
// buffers of its own (read and draw), made on first use and kept until the
// blitter goes. Current context only; the caller's frame buffer bindings are
// kept by a KeptBindings scope around the copy.
class TextureBlitter {
 public:
  TextureBlitter() = default;
  ~TextureBlitter();
  TextureBlitter(const TextureBlitter&) = delete;
  TextureBlitter& operator=(const TextureBlitter&) = delete;

  // Binds the source to the read frame buffer and the target to the draw one.
  void attach(const Texture& source, const Texture& target);
  // Both frame buffers complete (the draw one asked first).
  static bool isComplete();
  // Fills the whole target with opaque black, whatever the scissor box.
  static void clearTarget();
  // The source's width x height from its origin onto the target at (x, y),
  // texel for texel.
  static void copy(int32_t width, int32_t height, int32_t x, int32_t y);

  // The read and draw frame buffer bindings of the scope's start, bound again
  // at its end.
  class KeptBindings {
   public:
    KeptBindings();
    ~KeptBindings();
    KeptBindings(const KeptBindings&) = delete;
    KeptBindings& operator=(const KeptBindings&) = delete;

   private:
    int32_t mRead = 0;
    int32_t mDraw = 0;
  };

 private:
  uint32_t mFramebuffers[2] = {0, 0};
  bool mMade = false;
};

}  // namespace sefra
