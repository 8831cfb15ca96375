#include "sefra/ScopedBind.h"

#include "base/ErrorValue.h"
#include "sefra/BindableProperty.h"
#include "sefra/FrameBuffer.h"
#include "sefra/PixelBuffer.h"
#include "sefra/Shader.h"
#include "sefra/Texture.h"

namespace sefra {

scoped_bind::scoped_bind(BindableProperty* bindable, int32_t unit) : mBindable(bindable) {
  ErrorValue result = mBindable->bind(unit);
  if (result.isError) throw result;
}

scoped_bind::scoped_bind(Texture* texture, int32_t unit) : scoped_bind(static_cast<BindableProperty*>(texture), unit) {}

scoped_bind::scoped_bind(Shader* shader) : scoped_bind(static_cast<BindableProperty*>(shader), 0) {}

scoped_bind::scoped_bind(FrameBuffer* frameBuffer) : scoped_bind(static_cast<BindableProperty*>(frameBuffer), 0) {}

scoped_bind::scoped_bind(PixelBuffer* pixelBuffer) : scoped_bind(static_cast<BindableProperty*>(pixelBuffer), 0) {}

scoped_bind::~scoped_bind() { mBindable->unbind(); }

}  // namespace sefra
