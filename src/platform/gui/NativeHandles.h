#pragma once

// A window and an OpenGL context of this layer, opaque to the rest of the
// program.
namespace Platform {

using NativeWindow = void*;
using NativeGlContext = void*;

}  // namespace Platform
