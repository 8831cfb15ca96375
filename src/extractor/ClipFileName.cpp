/*
 * Compares a name's tail with an extension; the name "mov" fails for "mov", having no character
 * before it.
 */
#include "extractor/ClipFileName.h"

bool hasClipExtension(const std::string& name, std::string_view extension) {
  if (name.size() <= extension.size()) return false;
  const size_t start = name.size() - extension.size();
  const char before = name[start - 1];
  return before != '\n' && before != '\r' && name.compare(start, extension.size(), extension) == 0;
}
