/*
 * Turns look names into file-name parts and XML text by plain string work, without touching the
 * disk.
 */
#include "extractor/LookFileName.h"

std::string safeFileNameComponent(const std::string& text) {
  std::string safe = text;
  bool leading = true;
  for (char& c : safe) {
    // Through a signed char, bytes from 0x80 up would be negative and fall under the control-byte
    // test; the cast keeps UTF-8 names intact.
    const auto byte = static_cast<unsigned char>(c);
    const bool leadingDot = leading && c == '.';
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F || leadingDot) c = '_';
    // Stays true only along an unbroken run of dots at the start: "..a.b" becomes "__a.b".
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
  for (char c : text) {
    // Quotes stay as they are, so the result suits element text, not attribute values.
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
