#pragma once

#include <cstdint>

namespace sefra {

class BindableProperty;

// Binds on construction (throwing the bind error) and unbinds on
// destruction, dropping any unbind error. Textures pass their unit; shaders,
// frame buffers and pixel buffers bind on unit 0. The object must outlive the
// guard.
class scoped_bind {
 public:
  explicit scoped_bind(BindableProperty* bindable, int32_t unit = 0);
  scoped_bind(const scoped_bind&) = delete;
  scoped_bind& operator=(const scoped_bind&) = delete;
  virtual ~scoped_bind();

 private:
  BindableProperty* mBindable;
};

}  // namespace sefra
