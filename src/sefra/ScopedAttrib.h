#pragma once

#include <cstdint>

namespace sefra {

// Pushes OpenGL attribute groups on construction, pops them on destruction.
class scoped_attrib {
 public:
  explicit scoped_attrib(uint32_t mask);
  scoped_attrib(const scoped_attrib&) = delete;
  scoped_attrib& operator=(const scoped_attrib&) = delete;
  virtual ~scoped_attrib();
};

}  // namespace sefra
