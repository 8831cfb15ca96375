#pragma once

#include <string>

namespace LMR {

// The open-source components the program is linked with, each with the
// version it reports at run time (or, for header-only parts, the version it
// was built with) and the notice its licence asks to be shown.
class ComponentNotices {
 public:
  // Paragraphs separated by an empty line, ending with one line feed.
  static std::string text();
};

}  // namespace LMR
