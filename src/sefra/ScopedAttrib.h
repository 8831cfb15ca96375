#pragma once

#include <cstdint>

namespace sefra {

// Attribute groups for scoped_attrib and draw::saveAttributes: the current
// colour, the enabled capabilities, the blending state, the texture
// parameters and bindings, the scissor box.
constexpr uint32_t kAttribCurrent = 0x00000001;
constexpr uint32_t kAttribEnable = 0x00002000;
constexpr uint32_t kAttribColorBuffer = 0x00004000;
constexpr uint32_t kAttribTexture = 0x00040000;
constexpr uint32_t kAttribScissor = 0x00080000;

// Pushes OpenGL attribute groups on construction, pops them on destruction.
class scoped_attrib {
 public:
  explicit scoped_attrib(uint32_t mask);
  scoped_attrib(const scoped_attrib&) = delete;
  scoped_attrib& operator=(const scoped_attrib&) = delete;
  virtual ~scoped_attrib();
};

}  // namespace sefra
