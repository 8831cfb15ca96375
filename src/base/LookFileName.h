#pragma once

#include <string>

// Look names come from clips and camera headers: before one enters a file
// name it is reduced to a single harmless component, so that an export never
// lands outside the folder of its output prefix.

// The look name of a clip that records a look without naming it.
inline constexpr const char* kMissingLookName = "_MISSING_LOOKFILE_NAME_";

// '/', '\\', NUL and other control bytes (C1 controls included) become '_',
// and so do leading dots and every byte outside well-formed UTF-8: the
// component is always printable.
std::string safeFileNameComponent(const std::string& text);
// The look name without a trailing ".kvl" (case-sensitive).
std::string lookBaseName(const std::string& lookName);
// "<prefix>_<safe look base name>".
std::string lookExportPath(const std::string& prefix, const std::string& lookName);
// The text with &, < and > written as XML entities.
std::string escapeXmlText(const std::string& text);
