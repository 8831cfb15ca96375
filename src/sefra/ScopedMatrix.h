#pragma once

namespace sefra {

// Saves the current OpenGL matrix on construction, restores it on destruction.
class scoped_matrix {
 public:
  scoped_matrix();
  scoped_matrix(const scoped_matrix&) = delete;
  scoped_matrix& operator=(const scoped_matrix&) = delete;
  ~scoped_matrix();
};

}  // namespace sefra
