#pragma once

namespace sefra {

// Saves the current OpenGL colour on construction, restores it on destruction.
// The saved components stay readable (text keeps the caller's alpha).
class scoped_color {
 public:
  scoped_color();
  scoped_color(const scoped_color&) = delete;
  scoped_color& operator=(const scoped_color&) = delete;
  virtual ~scoped_color();

  float mColor[4];
};

}  // namespace sefra
