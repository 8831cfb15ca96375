#pragma once

#include <string>
#include <vector>

// A list of strings with the separator used to parse and join it.
class StringList {
 public:
  explicit StringList(char separator = ',');
  // Parses text: every piece before a separator becomes an element, empty
  // pieces included; a missing final separator is implied.
  StringList(const std::string& text, char separator);

  // The element at index, or an empty string when index is out of range.
  std::string get(size_t index) const;
  void append(const std::string& element);
  void append(const StringList& other);
  StringList operator+(const StringList& other) const;
  // Erases the first element equal to element, if any.
  void remove(const std::string& element);
  bool contains(const std::string& element) const;
  // Splits this list, in order, into the elements other contains and the rest.
  void partition(const StringList& other, StringList& common, StringList& onlyHere) const;
  std::string join() const;

  size_t size() const { return elements.size(); }
  bool empty() const { return elements.empty(); }
  void clear() { elements.clear(); }
  char getSeparator() const { return separator; }

 private:
  std::vector<std::string> elements;
  char separator;
};
