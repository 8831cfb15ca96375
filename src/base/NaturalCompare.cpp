#include "base/NaturalCompare.h"

#include <cctype>

namespace {

// Both texts are walked byte by byte as unsigned characters; a null text
// reads as an empty one.
class NaturalComparison {
 public:
  NaturalComparison(const char* a, const char* b, bool foldCase)
      : a_(bytes(a)), b_(bytes(b)), foldCase_(foldCase) {}

  int run() {
    skipSpace(a_);
    skipSpace(b_);
    for (;;) {
      if (isSpaceOrEnd(*a_)) {
        if (isSpaceOrEnd(*b_)) {
          skipSpace(a_);
          skipSpace(b_);
        }
        if (*a_ == 0) return *b_ == 0 ? 0 : -1;
      }
      if (*b_ == 0) return 1;
      if (*a_ == '.' && *b_ == '.') {
        ++a_;
        ++b_;
        if (isDigit(*a_) && isDigit(*b_)) {
          if (int result = compareFraction()) return result;
        }
        continue;
      }
      if (isDigit(*a_) && isDigit(*b_)) {
        if (int result = compareInteger()) return result;
        continue;
      }
      int ca = fold(*a_);
      int cb = fold(*b_);
      if (ca != cb) return ca - cb;
      ++a_;
      ++b_;
    }
  }

 private:
  static const unsigned char* bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  }
  static bool isDigit(unsigned char c) { return std::isdigit(c) != 0; }
  static bool isSpaceOrEnd(unsigned char c) { return c == 0 || std::isspace(c) != 0; }
  static void skipSpace(const unsigned char*& p) {
    while (*p != 0 && std::isspace(*p) != 0) ++p;
  }
  int fold(unsigned char c) const { return foldCase_ ? std::tolower(c) : c; }

  // Digits after a decimal point: the first differing digit decides, then the
  // longer run.
  int compareFraction() {
    for (;; ++a_, ++b_) {
      bool moreA = isDigit(*a_);
      bool moreB = isDigit(*b_);
      if (!moreA && !moreB) return 0;
      if (!moreB) return 1;
      if (!moreA) return -1;
      if (*a_ != *b_) return *a_ - *b_;
    }
  }

  // Whole numbers: the longer run wins (leading zeros count); equal lengths
  // are decided by the first differing digit.
  int compareInteger() {
    int firstDifference = 0;
    for (;; ++a_, ++b_) {
      bool moreA = isDigit(*a_);
      bool moreB = isDigit(*b_);
      if (!moreA && !moreB) return firstDifference;
      if (!moreB) return 1;
      if (!moreA) return -1;
      if (firstDifference == 0) firstDifference = *a_ - *b_;
    }
  }

  const unsigned char* a_;
  const unsigned char* b_;
  bool foldCase_;
};

}  // namespace

int natCompare(const char* a, const char* b) { return NaturalComparison(a, b, false).run(); }

int natCaseCompare(const char* a, const char* b) { return NaturalComparison(a, b, true).run(); }
