#pragma once

#include <iosfwd>
#include <string>

#include "gpunodes/CellValue.h"

namespace sefra {

// What both table families share when they render themselves.
class TableRendering {
 public:
  // The held alternative in a stream's default formatting (six significant
  // digits for a double).
  static std::string cellText(const CellValue& cell);
  static std::string cellText(double cell);
  // Text as HTML content: & < > " and ' become character references, so
  // names and cells taken from a file's metadata cannot add markup.
  static std::string escapeHtml(const std::string& text);
  // The opening "<html>" line, the table tag and the header row's corner cell.
  static void writeHtmlHead(std::ostream& out, const char* tableTag);
  static void writeHtmlTail(std::ostream& out);
};

}  // namespace sefra
