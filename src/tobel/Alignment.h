#pragma once

#include <cstdint>
#include <string>

namespace Tobel {

// How a matrix lays out its block: first-element boundary, line-length
// granularity, least line padding, line-count granularity and spare lines.
// Every construction and copy checks scanlinestart >= 1, then imagestart >= 1,
// and throws ErrorValue otherwise, so a copy taken at a call is the check.
class Alignment {
 public:
  // (64,16,0,8,1), what the readers and renderers pass.
  Alignment();
  Alignment(int32_t imagestart, int32_t scanlinestart, int32_t linepadding, int32_t linemultiple,
            int32_t extralines);
  Alignment(const Alignment& other);
  Alignment& operator=(const Alignment& other);

  // (1,1,0,1,0), the header default of a fresh or reset image.
  static Alignment libraryDefault();

  bool operator!=(const Alignment& other) const;
  bool operator==(const Alignment& other) const { return !(*this != other); }
  // "(imagestart,scanlinestart,linepadding,linemultiple,extralines)"
  std::string toString() const;

  int32_t imagestart;
  int32_t scanlinestart;
  int32_t linepadding;
  int32_t linemultiple;
  int32_t extralines;

 private:
  // Checks the source first; nothing is stored when it is invalid.
  void assignFrom(const Alignment& source);
};

}  // namespace Tobel
