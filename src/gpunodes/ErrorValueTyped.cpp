/*
 * Sets a typed result in one call: it formats the text, stores the code both typed and as an
 * integer, and derives the error flag.
 */
#include "gpunodes/ErrorValueTyped.h"

#include "gpunodes/Node.h"

namespace sefra {

template <class Code>
ErrorValueTyped<Code>& ErrorValueTyped<Code>::setTyped(Code newCode, const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatMessage(message, format, args);
  va_end(args);
  code = newCode;
  ErrorValue::code = static_cast<int>(newCode);
  isError = static_cast<int>(newCode) != 0 ? 1 : 0;
  return *this;
}

template class ErrorValueTyped<Node::MsgReturnType>;

}  // namespace sefra
