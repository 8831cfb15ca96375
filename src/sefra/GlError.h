#pragma once

#include <cstdint>

class ErrorValue;

namespace sefra {

// Turns the pending OpenGL errors of the current context into an error value
// holding the text of the last one ("GL_ERROR: ..."); success when none is
// pending. At most 99 codes are reported and 100 read. The last GL code is
// stored in *code when code is not null.
ErrorValue getGlError(uint32_t* code);

// Throws the getGlError value when it holds an error.
void checkGlError();

}  // namespace sefra
