/*
 * Turns cells into text and supplies the escaping and the frame for HTML tables. Cell text comes
 * back unescaped, so a caller writing HTML passes it through escapeHtml first.
 */
#include "gpunodes/TableRendering.h"

#include <ostream>
#include <sstream>

namespace sefra {

std::string TableRendering::cellText(const CellValue& cell) {
  // The pointer form of boost::get gives null when another alternative is held, so the tests can
  // follow one another.
  if (const auto* text = boost::get<std::string>(&cell)) return *text;
  std::ostringstream out;
  if (const auto* number = boost::get<int32_t>(&cell))
    out << *number;
  else
    out << boost::get<double>(cell);
  return out.str();
}

std::string TableRendering::cellText(double cell) {
  std::ostringstream out;
  // Default formatting rounds: 1234567.0 becomes 1.23457e+06.
  out << cell;
  return out.str();
}

std::string TableRendering::escapeHtml(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Each input character is looked at once, so the ampersands of inserted references are not
  // escaped again.
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

void TableRendering::writeHtmlHead(std::ostream& out, const char* tableTag) {
  out << "<html>\n" << tableTag << "<tr><th></th>";
}

void TableRendering::writeHtmlTail(std::ostream& out) { out << "</table>\n</html>\n"; }

}  // namespace sefra
