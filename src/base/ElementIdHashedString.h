#pragma once

#include "base/ElementId.h"

#include <cstdint>
#include <string>

// An identifier made of two texts, usually the owner's name and the element's
// own name, with a 32-bit hash of both for quick comparison.
//
// The hash runs over the two parts joined without a separator (so "ab"+"c"
// and "a"+"bc" share it; the text form tells them apart). A default identifier
// has hash 0, unlike one made of two empty texts. Copies keep the hash they
// were copied from.
class ElementIdHashedString : public ElementId {
 public:
  ElementIdHashedString() = default;
  ElementIdHashedString(const std::string& first, const std::string& second);
  ElementIdHashedString(const ElementIdHashedString&) = default;
  ElementIdHashedString& operator=(const ElementIdHashedString&) = default;
  ~ElementIdHashedString() override;

  // "ElementID(<first>:<second>)"
  std::string toString() const override;

  uint32_t hash() const { return hashValue; }
  const std::string& first() const { return firstPart; }
  const std::string& second() const { return secondPart; }

 private:
  uint32_t hashValue = 0;
  std::string firstPart;
  std::string secondPart;
};
