/*
 * Turns a sequence name and a frame index into a frame number or file name, counts the frames, and
 * converts between '#' runs and printf patterns. Names are parsed from the right: the placeholder
 * run is found first, then the ranges that end directly before it, and what remains in front is
 * the head. The length, frame number and file name functions share this parse and keep no state
 * between calls.
 */
#include "fileio/SequenceFileName.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/ErrorValue.h"

namespace {

// Applies to the whole result, folders included. It also caps the width taken from a printf
// pattern, which sets the size of the strings built there.
constexpr size_t kMaxFileName = 4095;

bool isPlaceholder(char c) { return c == '#' || c == '@'; }

// A run of digits as an int; runs too long for one are refused, not wrapped.
int64_t numberOf(const std::string& digits, const std::string& name) {
  int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the run is:
    // 2147483647 passes, 2147483648 throws.
    if (value > INT32_MAX)
      throw ErrorValue("Frame number '%s' is too large in sequence '%s'", digits.c_str(), name.c_str());
  }
  return value;
}

struct Range {
  int64_t first;
  int64_t last;
};

// The parsed parts of a name with placeholders: text before the ranges,
// ranges left to right, placeholder count and the text after them.
struct Parts {
  std::string head;
  std::vector<Range> ranges;
  int placeholders = 0;
  std::string tail;
};

// False for a name without placeholders.
bool splitName(const std::string& name, Parts& parts) {
  std::string run;
  int before = -1;
  int after = 0;
  if (findSequencePlaceholders(name, run, before, after)) return false;
  std::vector<std::string> texts = parseSequenceRanges(name, before);
  size_t headLength = static_cast<size_t>(before + 1);
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    const std::string& last = texts[i];
    std::string first = texts[i + 1];
    if (first.size() > last.size()) {
      // Extra leading digits of the leftmost first number belong to the head.
      if (i + 2 == texts.size()) headLength += first.size() - last.size();
      // The first number is cut to the width of the last. In shot10001-0100#### the range becomes
      // 0001 to 0100 and the head becomes "shot1".
      first.erase(0, first.size() - last.size());
    }
    // The texts arrive right to left as last, first; inserting at the front restores the written
    // order, so 1-5,10-12 is stored as {1,5}, {10,12}.
    parts.ranges.insert(parts.ranges.begin(), Range{numberOf(first, name), numberOf(last, name)});
  }
  parts.head = name.substr(0, headLength);
  parts.placeholders = static_cast<int>(run.size());
  parts.tail = name.substr(static_cast<size_t>(after));
  return true;
}

int64_t frameNumberOf(const Parts& parts, int index, const std::string& name) {
  if (parts.ranges.empty()) return index;
  size_t current = 0;
  // Start as if the first range had no end, then add the gap to the next range each time the
  // number runs past the current one. For 1-5,10-12 and index 6: 1 + 6 = 7 is past 5, the gap adds
  // 10 - 5 - 1 = 4, and 11 lies in the second range. Index 8 gives 13 and throws.
  int64_t frame = index + parts.ranges[0].first;
  while (frame > parts.ranges[current].last && current + 1 < parts.ranges.size()) {
    frame += parts.ranges[current + 1].first - parts.ranges[current].last - 1;
    ++current;
  }
  if (frame > parts.ranges[current].last || frame > INT32_MAX || frame < INT32_MIN)
    throw ErrorValue("Image counter %lld exceeds range as specified in sequence '%s'", static_cast<long long>(frame),
                     name.c_str());
  return frame;
}

int decimalDigits(int64_t value) {
  if (value <= 0) return 1;
  int digits = 0;
  for (; value > 0; value /= 10) ++digits;
  return digits;
}

}  // namespace

bool findSequencePlaceholders(const std::string& name, std::string& placeholders, int& before, int& after) {
  placeholders.clear();
  if (name.empty()) return true;
  const size_t separator = name.find_last_of("/\\");
  const int fileStart = separator == std::string::npos ? 0 : static_cast<int>(separator) + 1;
  const size_t dot = name.rfind('.');
  // The last '@' decides, and '#' only when there is no '@'. A mark after the last dot makes the
  // search start at the end of the name, as in shot.####; otherwise it starts before the dot, as
  // in shot_####.dpx.
  size_t mark = name.rfind('@');
  if (mark == std::string::npos) mark = name.rfind('#');
  int start = static_cast<int>(name.size()) - 1;
  const bool dotCounts = dot != std::string::npos && static_cast<int>(dot) >= fileStart &&
                         !(mark != std::string::npos && mark > dot);
  if (dotCounts) {
    if (dot == 0) throw ErrorValue("Filename is too short : '%s'.", name.c_str());
    start = static_cast<int>(dot) - 1;
  }
  int end = start;
  while (end >= fileStart && !isPlaceholder(name[static_cast<size_t>(end)])) --end;
  // Placeholders in a folder name do not count. The before and after positions are left unset
  // here, so callers must test the result first.
  if (end < fileStart) return true;
  int begin = end;
  while (begin > 0 && isPlaceholder(name[static_cast<size_t>(begin - 1)])) --begin;
  placeholders = name.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin + 1));
  before = begin - 1;
  after = end + 1;
  return false;
}

std::vector<std::string> parseSequenceRanges(const std::string& name, int& before) {
  std::vector<std::string> ranges;
  // Reading before the start yields '\0', which ends each scan without a separate bounds test.
  auto at = [&name](int i) { return i >= 0 ? name[static_cast<size_t>(i)] : '\0'; };
  int p = before;
  while (isFrameDigit(at(p))) {
    const int lastEnd = p;
    while (isFrameDigit(at(p))) --p;
    // Digits without a complete first-last pair are no range. Because before has not moved yet,
    // they stay in the head, as the 12 in shot_12#### does.
    if (at(p) != '-' || !isFrameDigit(at(p - 1))) break;
    const int firstEnd = p - 1;
    p = firstEnd;
    while (isFrameDigit(at(p))) --p;
    ranges.push_back(name.substr(static_cast<size_t>(firstEnd + 2), static_cast<size_t>(lastEnd - firstEnd - 1)));
    ranges.push_back(name.substr(static_cast<size_t>(p + 1), static_cast<size_t>(firstEnd - p)));
    before = p;
    if (at(p) != ',' || !isFrameDigit(at(p - 1))) break;
    --p;
  }
  return ranges;
}

int getSequenceLength(const std::string& name) {
  std::string forward = name;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  Parts parts;
  if (!splitName(forward, parts)) return 1;
  int64_t count = 0;
  // Both ends count: 1-5,10-12 gives 5 + 3 = 8.
  for (const Range& range : parts.ranges) count += std::max(range.last - range.first, range.first - range.last) + 1;
  if (count > INT32_MAX) throw ErrorValue("Sequence '%s' holds too many images", name.c_str());
  return static_cast<int>(count);
}

int getSequenceFrameNumber(const std::string& name, int index) {
  Parts parts;
  if (!splitName(name, parts)) return index;
  return static_cast<int>(frameNumberOf(parts, index, name));
}

std::string getSequenceFileName(const std::string& name, int index, bool skipCheck) {
  Parts parts;
  if (!splitName(name, parts)) return name;
  const int64_t frame = frameNumberOf(parts, index, name);
  // With four placeholders frame 10000 throws here; skipCheck lets it through, and the number
  // widens to five digits.
  if (!skipCheck && decimalDigits(frame) > parts.placeholders)
    throw ErrorValue("There are not enough placeholders in the sequence name '%s'.\n", name.c_str());
  char number[32];
  // The width is capped at 20 so that the text fits the fixed array. For 25 placeholders the other
  // five zeros are inserted below, except for a negative number, where they would land before the
  // sign.
  std::snprintf(number, sizeof number, "%0*lld", parts.placeholders > 20 ? 20 : parts.placeholders,
                static_cast<long long>(frame));
  std::string digits = number;
  if (parts.placeholders > 20 && frame >= 0) digits.insert(0, static_cast<size_t>(parts.placeholders - 20), '0');
  std::string result = parts.head + digits + parts.tail;
  if (result.size() > kMaxFileName)
    throw ErrorValue("The file name of image %d of sequence '%s' is too long", index, name.c_str());
  return result;
}

std::string sequenceNameFromPrintfPattern(const std::string& pattern, bool withFullRange) {
  if (pattern.size() < 3) throw ErrorValue("Invalid sequence name, too short.");
  const size_t percent = pattern.rfind('%');
  if (percent == std::string::npos) throw ErrorValue("Cannot find '%%' in '%s'", pattern.c_str());
  const size_t d = pattern.find('d', percent);
  if (d == std::string::npos) throw ErrorValue("Cannot find 'd' in '%s'", pattern.c_str());
  const std::string between = pattern.substr(percent + 1, d - percent - 1);
  if (between.empty()) throw ErrorValue("Empty range '%%d'");
  // Nine digits fit an int, so stoi below cannot go out of range.
  if (between.size() > 9 || between.find_first_not_of("0123456789") != std::string::npos)
    throw ErrorValue("bad_lexical_cast : could not convert '%s' to int.", between.c_str());
  const int count = std::stoi(between);
  if (count <= 0) throw ErrorValue("Bad number of number specifier (%d)", count);
  if (count > static_cast<int>(kMaxFileName)) throw ErrorValue("Bad number of number specifier (%d)", count);
  // Only the width matters: "%04d" and "%4d" both give "####", while "%d" was refused above.
  std::string replacement(static_cast<size_t>(count), '#');
  if (withFullRange)
    replacement = std::string(static_cast<size_t>(count), '0') + "-" + std::string(static_cast<size_t>(count), '9') +
                  replacement;
  return pattern.substr(0, percent) + replacement + pattern.substr(d + 1);
}

std::string printfPatternFromSequenceName(const std::string& name) {
  // Only the last '#' run is replaced: img_##_####.dpx gives img_##_%04d.dpx.
  const size_t end = name.rfind('#');
  if (end == std::string::npos) return std::string();
  size_t begin = end;
  while (begin > 0 && name[begin - 1] == '#') --begin;
  return name.substr(0, begin) + "%0" + std::to_string(end - begin + 1) + "d" + name.substr(end + 1);
}
