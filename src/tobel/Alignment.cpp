/*
 * Holds five layout numbers and makes sure that both start values are at least 1. Construction
 * from numbers checks its arguments, while copying and assignment go through assignFrom, which
 * checks the source. Violations are thrown as ErrorValue.
 */
#include "tobel/Alignment.h"

#include "base/ErrorValue.h"

namespace Tobel {

// Delegates, so the defaults pass the same checks as given values.
Alignment::Alignment() : Alignment(64, 16, 0, 8, 1) {}

Alignment::Alignment(int32_t imagestart, int32_t scanlinestart, int32_t linepadding, int32_t linemultiple,
                     int32_t extralines)
    : imagestart(imagestart),
      scanlinestart(scanlinestart),
      linepadding(linepadding),
      linemultiple(linemultiple),
      extralines(extralines) {
  if (scanlinestart < 1) throw ErrorValue("invalid alignment: scanlinestart shall _not_ be < 1! (is %d)", scanlinestart);
  if (imagestart < 1) throw ErrorValue("invalid alignment: imagestart shall _not_ be < 1! (is %d)", imagestart);
}

Alignment::Alignment(const Alignment& other) { assignFrom(other); }

Alignment& Alignment::operator=(const Alignment& other) {
  assignFrom(other);
  return *this;
}

// Both starts are 1, the smallest value the checks accept.
Alignment Alignment::libraryDefault() { return Alignment(1, 1, 0, 1, 0); }

// Both checks come before the first write, so a refused assignment leaves the target as it was.
void Alignment::assignFrom(const Alignment& source) {
  if (source.scanlinestart < 1)
    throw ErrorValue("invalid alignment (%s): scanlinestart shall _not_ be < 1!", source.toString().c_str());
  if (source.imagestart < 1)
    throw ErrorValue("invalid alignment (%s): imagestart shall _not_ be < 1!", source.toString().c_str());
  imagestart = source.imagestart;
  scanlinestart = source.scanlinestart;
  linepadding = source.linepadding;
  linemultiple = source.linemultiple;
  extralines = source.extralines;
}

bool Alignment::operator!=(const Alignment& other) const {
  return imagestart != other.imagestart || scanlinestart != other.scanlinestart ||
         linepadding != other.linepadding || linemultiple != other.linemultiple || extralines != other.extralines;
}

// Also used in the messages of assignFrom; the default object gives "(64,16,0,8,1)".
std::string Alignment::toString() const {
  return "(" + std::to_string(imagestart) + "," + std::to_string(scanlinestart) + "," + std::to_string(linepadding) +
         "," + std::to_string(linemultiple) + "," + std::to_string(extralines) + ")";
}

}  // namespace Tobel
