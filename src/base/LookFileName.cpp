/*
 * Turns look names into file name parts and XML text. For an export path the extension is stripped
 * first and only the remaining name is made safe; the prefix is used as given.
 */
#include "base/LookFileName.h"

#include "platform/CodePage.h"

namespace {

// U+0080 to U+009F, which UTF-8 writes as 0xC2 followed by 0x80 to 0x9F.
void replaceC1Controls(std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    // After 0xC2, bytes from 0xA0 up encode printable characters and stay.
    if (static_cast<unsigned char>(text[i]) != 0xC2 || static_cast<unsigned char>(text[i + 1]) > 0x9F) continue;
    text.replace(i, 2, "_");
  }
}

}  // namespace

std::string safeFileNameComponent(const std::string& text) {
  // Must run first: replaceC1Controls relies on 0xC2 being a lead byte with its continuation byte
  // behind it.
  std::string safe = Platform::replaceInvalidUtf8(text, "_");
  replaceC1Controls(safe);
  bool leading = true;
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    const bool leadingDot = leading && c == '.';
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F || leadingDot) c = '_';
    // Stays true only while every byte so far was a dot, so "..a.b" becomes "__a.b".
    leading = leadingDot;
  }
  return safe;
}

std::string lookBaseName(const std::string& lookName) {
  static const std::string kExtension = ".kvl";
  if (lookName.size() >= kExtension.size() &&
      lookName.compare(lookName.size() - kExtension.size(), kExtension.size(), kExtension) == 0)
    return lookName.substr(0, lookName.size() - kExtension.size());
  return lookName;
}

std::string lookExportPath(const std::string& prefix, const std::string& lookName) {
  return prefix + "_" + safeFileNameComponent(lookBaseName(lookName));
}

std::string escapeXmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Each input character is looked at once, so the '&' of an entity just added is not escaped
  // again.
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}
