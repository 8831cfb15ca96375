#pragma once

#include <string>

// Look names come from clips and camera headers: before one enters a file
// name it is reduced to a single harmless component, so that an export never
// lands outside the folder of its output prefix.

// '/', '\\', NUL and other control bytes become '_', and so do leading dots.
std::string safeFileNameComponent(const std::string& text);
// The look name without a trailing ".kvl" (case-sensitive).
std::string lookBaseName(const std::string& lookName);
// "<prefix>_<safe look base name>".
std::string lookExportPath(const std::string& prefix, const std::string& lookName);
// The text with &, < and > written as XML entities.
std::string escapeXmlText(const std::string& text);
