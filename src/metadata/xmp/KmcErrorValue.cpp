/*
 * Builds an error value whose flag is set even for code 0.
 */
#include "metadata/xmp/KmcErrorValue.h"

namespace Kmc {

ErrorValue::ErrorValue(const std::string& text, int errorCode) : isError(true), code(errorCode), message(text) {}

ErrorValue::~ErrorValue() = default;

}  // namespace Kmc
