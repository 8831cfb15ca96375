/*
 * Keeps strings in order, duplicates allowed, and converts them from and to text with one
 * separator character. Searches compare the elements one after another. The separator plays no
 * part in combining lists, so a sum takes the separator of its left operand.
 */
#include "base/StringList.h"

#include <algorithm>

StringList::StringList(char separator) : separator(separator) {}

StringList::StringList(const std::string& text, char separator) : separator(separator) {
  std::string terminated = text;
  // Closing the last piece spares the loop a tail case: "a,b" becomes "a,b," and gives two
  // elements, just as "a,b," does, while empty text gives none.
  if (!terminated.empty() && terminated.back() != separator) terminated += separator;
  size_t start = 0;
  for (size_t end = terminated.find(separator); end != std::string::npos;
       end = terminated.find(separator, start)) {
    elements.push_back(terminated.substr(start, end - start));
    start = end + 1;
  }
}

std::string StringList::get(size_t index) const {
  return index < elements.size() ? elements[index] : std::string();
}

void StringList::append(const std::string& element) { elements.push_back(element); }

void StringList::append(const StringList& other) {
  elements.insert(elements.end(), other.elements.begin(), other.elements.end());
}

StringList StringList::operator+(const StringList& other) const {
  StringList sum(*this);
  sum.append(other);
  return sum;
}

void StringList::remove(const std::string& element) {
  auto found = std::find(elements.begin(), elements.end(), element);
  if (found != elements.end()) elements.erase(found);
}

bool StringList::contains(const std::string& element) const {
  return std::find(elements.begin(), elements.end(), element) != elements.end();
}

void StringList::partition(const StringList& other, StringList& common, StringList& onlyHere) const {
  // Both outputs are emptied before the first element is read, so neither may be this list or
  // other.
  common.clear();
  onlyHere.clear();
  for (const std::string& element : elements) {
    (other.contains(element) ? common : onlyHere).append(element);
  }
}

std::string StringList::join() const {
  std::string out;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += separator;
    out += elements[i];
  }
  return out;
}
