#pragma once

#include <memory>
#include <vector>

namespace sefra {
class OffscreenLayer;
}

namespace Gui {

class Object;

// The parts of a window drawn before its first live part (one drawn afresh
// every frame, such as a viewer playing), kept as a picture of the window's
// size. The frame of a change is drawn whole, straight onto the window, so
// that input that changes every frame (a drag) costs nothing more; the frame
// after it, which settles what laid itself out while drawn, draws the
// picture anew; later frames copy it onto the window as it is.
class StillParts {
 public:
  StillParts();
  ~StillParts();
  StillParts(const StillParts&) = delete;
  StillParts& operator=(const StillParts&) = delete;

  // Before a frame whose picture holds the objects given (the kept parts,
  // then those of their descendants left out of it): takes the change marks
  // and makes the picture the size given. False when the frame is to be
  // drawn whole: it is the frame of a change (in the marks, the size or what
  // the picture holds), or no picture can be made.
  bool prepare(int width, int height, std::vector<const Object*> pictured);
  // Whether this frame draws the picture anew.
  bool isDue() const { return mRedrawsDue > 0; }
  sefra::OffscreenLayer& getLayer() { return *mLayer; }
  // A frame drawn, whole or with the picture.
  void drawn();
  // A frame drawn whole without a live part: the picture is drawn anew once
  // one shows.
  void forget();
  // Whether the last frame showed the picture without drawing it.
  bool wasCopied() const { return mCopied; }

 private:
  std::unique_ptr<sefra::OffscreenLayer> mLayer;
  int mWidth = 0;
  int mHeight = 0;
  std::vector<const Object*> mPictured;
  int mRedrawsDue = 0;
  bool mCopied = false;
};

}  // namespace Gui
