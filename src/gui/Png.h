#pragma once

#include <boost/signals2/trackable.hpp>

#include "gui/Object.h"
#include "sefra/Texture.h"

namespace Gui {

// An image decoded from PNG into a rectangle texture, rows stored bottom-up
// (the image's top row is the texture's last). Source rectangles are given
// from the image's top-left corner. Drawn only when asked, on the GUI thread;
// an image loaded on use is decoded there when it is first asked about.
class Png : public Object {
 public:
  explicit Png(Object* parent);
  ~Png() override;

  // Shares the other image's texture.
  Png& operator=(const Png& other);

  bool isValid() const;
  sefra::Texture getTexture() const;
  int getWidth() const;
  int getHeight() const;

  // Throw ErrorValue; a failed load keeps the earlier texture.
  void loadMemory(const unsigned char* bytes, int count, bool keepRowOrder);
  void loadFile(const char* path, bool keepRowOrder);
  // Keeps the bytes (not copied: they stay with the caller for the image's
  // life) and decodes them on first use; an image that fails then is logged
  // and stays invalid.
  void loadMemoryOnUse(const unsigned char* bytes, int count, bool keepRowOrder);

  void draw();
  void drawAt(int x, int y);
  void drawRotated(int x, int y, float angle);
  void drawPart(int sx, int sy, int w, int h);
  void drawPartScaled(int dw, int dh, int sx, int sy, int sw, int sh);
  void drawPartAt(int x, int y, int sx, int sy, int w, int h);
  // Corners keep their size, edges and centre stretch.
  void drawNinePatch(int x, int y, int dw, int dh, int sx, int sy, int sw, int sh, int left, int right, int top,
                     int bottom);

 private:
  struct Pending {
    const unsigned char* bytes = nullptr;
    int count = 0;
    bool keepRowOrder = false;
  };

  void decodePending() const;
  void decode(const unsigned char* bytes, int count, bool keepRowOrder) const;

  mutable sefra::Texture mTexture;
  mutable Pending mPending;
};

}  // namespace Gui
