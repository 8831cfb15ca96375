/*
 * Quotes values for the report and takes report text apart again. Reading runs from splitRecords
 * to splitFields, which cuts at the offsets separatorPositions finds and passes each piece through
 * unquoteField. The scanning loops share one rule: each double quote flips a flag, so a doubled
 * inner quote flips it twice and leaves it as it was.
 */
#include "extractor/CsvText.h"

namespace CsvText {

std::string quoteField(const std::string& value, const std::string& separator) {
  if (value.find_first_of(separator + "\"\n\r") == std::string::npos) return value;
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::vector<std::string> splitRecords(const std::string& text) {
  std::vector<std::string> records;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] != '\n' || quoted) continue;
    records.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) records.push_back(text.substr(start));
  return records;
}

std::vector<size_t> separatorPositions(const std::string& record, const std::string& separator) {
  std::vector<size_t> positions;
  if (separator.empty()) return positions;
  bool quoted = false;
  for (size_t i = 0; i < record.size(); ++i) {
    if (record[i] == '"') quoted = !quoted;
    if (record[i] == separator.front() && !quoted) positions.push_back(i);
  }
  return positions;
}

std::string unquoteField(const std::string& field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  std::string plain;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    plain += field[i];
    // Skips the second quote of a doubled pair, so "a""b" gives a"b.
    if (field[i] == '"' && field[i + 1] == '"') ++i;
  }
  return plain;
}

std::vector<std::string> splitFields(const std::string& record, const std::string& separator, bool mergeRuns) {
  std::vector<std::string> fields;
  size_t start = 0;
  std::vector<size_t> ends = separatorPositions(record, separator);
  // The record's end closes the last field: "a,b" gets the ends 1 and 3. An empty record thus
  // gives one empty field, or none with mergeRuns.
  ends.push_back(record.size());
  for (size_t end : ends) {
    if (!mergeRuns || end > start) fields.push_back(unquoteField(record.substr(start, end - start)));
    start = end + 1;
  }
  return fields;
}

}  // namespace CsvText
