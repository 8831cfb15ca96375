#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reading and writing of the metadata report's fields. A value holding the
// separator, a double quote or a line end is enclosed in double quotes with
// its inner quotes doubled, so free camera texts never shift the columns;
// the readers below skip separators and line feeds inside such quotes.
// The separator is one character, or none at all (an empty one).
namespace CsvText {

std::string quoteField(const std::string& value, const std::string& separator);

// The records of a text, split at the line feeds outside quotes; a trailing
// line feed opens no further record. Empty records are kept.
std::vector<std::string> splitRecords(const std::string& text);

// The positions of the separators of one record that lie outside quotes.
std::vector<size_t> separatorPositions(const std::string& record, const std::string& separator);

// The fields of one record with their quotes removed. With mergeRuns a run
// of separators counts as one and leading or trailing ones give no field.
std::vector<std::string> splitFields(const std::string& record, const std::string& separator, bool mergeRuns = false);

// A field's text with enclosing quotes removed and inner pairs undoubled.
std::string unquoteField(const std::string& field);

}  // namespace CsvText
