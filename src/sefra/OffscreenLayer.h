#pragma once

#include <cstdint>

namespace sefra {

// A picture of a window's size kept on the GPU: drawn into exactly as the
// window would be (same pixel grid, scissor boxes and projection), then
// copied onto the window texel for texel. Current context only.
class OffscreenLayer {
 public:
  OffscreenLayer() = default;
  ~OffscreenLayer();
  OffscreenLayer(const OffscreenLayer&) = delete;
  OffscreenLayer& operator=(const OffscreenLayer&) = delete;

  // Makes the picture width x height, or keeps the one it has when the size
  // is the same; false when the frame buffer cannot be made complete. The
  // content of a new picture is undefined until drawn.
  bool reserve(int32_t width, int32_t height);
  // While one exists, drawing goes into the picture; at its end the frame
  // buffer bound before is bound again.
  class Drawing {
   public:
    explicit Drawing(const OffscreenLayer& layer);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

   private:
    int32_t mPrevious = 0;
  };
  // Copies the whole picture onto the bound draw frame buffer, pixel for
  // pixel, whatever the scissor box and the matrices.
  void present() const;
  // The same but for the rectangle given (window pixels from the bottom
  // left), which the caller paints over anyway.
  void presentAround(int32_t x, int32_t y, int32_t width, int32_t height) const;
  // Only the rectangle given.
  void presentRectangle(int32_t x, int32_t y, int32_t width, int32_t height) const;

 private:
  void release();
  // Quads of the picture onto the same pixels, each given as x0, y0, x1, y1.
  void copyRectangles(const int32_t (*rectangles)[4], int count) const;

  uint32_t mTexture = 0;
  uint32_t mFramebuffer = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

}  // namespace sefra
