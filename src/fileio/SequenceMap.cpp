/*
 * Sorts file names into numbered sequences as they arrive and later turns them into display text
 * or browser outputs. addFileToSequenceMap compares a new name with the first name of each entry
 * under its key and puts the differing digit runs of both into that entry's set. The two collect
 * functions walk the set, which is ordered by offset, value and length, and cut it into groups by
 * offset and into ranges of rising values. Names are rebuilt from the entry's first name, so its
 * text outside the run stands for the whole group.
 */
#include "fileio/SequenceMap.h"

#include <algorithm>
#include <climits>

#include "fileio/ImageBrowserOutput.h"
#include "fileio/SequenceFileName.h"

namespace {

size_t digitRunEnd(const std::string& text, size_t start) {
  while (start < text.size() && isFrameDigit(text[start])) ++start;
  return start;
}

// The run's value, held at INT_MAX for runs too long for an int.
int runValue(const std::string& text, size_t start, size_t end) {
  long long value = 0;
  // Capping after each digit keeps the product small enough for long long, however long the run
  // is.
  for (size_t i = start; i < end; ++i) value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
  return static_cast<int>(value);
}

SequenceFrameInfo infoOf(const std::string& text, size_t start, size_t end) {
  return {static_cast<int>(start), runValue(text, start, end), static_cast<int>(end - start)};
}

std::string padded(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

// Consecutive infos of one offset; ranges of values rising by exactly one.
struct FrameGroup {
  std::vector<std::pair<SequenceFrameInfo, SequenceFrameInfo>> ranges;
};

// The set's order puts infos of one offset side by side, so one pass is enough: values 1, 2 and 4
// at one offset give one group with the ranges 1-2 and 4-4.
std::vector<FrameGroup> groupsOf(const std::set<SequenceFrameInfo>& frames) {
  std::vector<FrameGroup> groups;
  const SequenceFrameInfo* previous = nullptr;
  for (const SequenceFrameInfo& info : frames) {
    if (!previous || previous->offset != info.offset) {
      groups.emplace_back();
      groups.back().ranges.push_back({info, info});
    } else if (previous->value != INT_MAX && info.value == previous->value + 1) {
      groups.back().ranges.back().second = info;
    } else {
      // Equal values of different width, such as 1 and 01, also end up here and get separate
      // ranges.
      groups.back().ranges.push_back({info, info});
    }
    previous = &info;
  }
  return groups;
}

std::string rangeText(const FrameGroup& group, int style) {
  // The lowest frame sets the width; padded lengthens but does not cut, so frames 8 to 10 without
  // zeros read "[8-10]" in style 1.
  const int width = group.ranges.front().first.length;
  std::string text;
  if (style == 0) {
    for (const auto& [first, last] : group.ranges) {
      if (!text.empty()) text += ",";
      text += padded(first.value, width) + "-" + padded(last.value, width);
    }
    text += std::string(static_cast<size_t>(width), '#');
  } else if (style == 1) {
    text = "[" + padded(group.ranges.front().first.value, width) + "-" +
           padded(group.ranges.back().second.value, width) + "]";
  }
  return text;
}

// The entry name with its own digit run at offset replaced.
std::string replaceRun(const std::string& name, int offset, const std::string& text) {
  const size_t start = static_cast<size_t>(offset);
  return name.substr(0, start) + text + name.substr(digitRunEnd(name, start));
}

}  // namespace

bool matchSequenceFileNames(const std::string& a, const std::string& b, SequenceFrameInfo& infoA,
                            SequenceFrameInfo& infoB) {
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  if (common == a.size() || common == b.size()) return a.size() == b.size();
  // Names can part in the middle of a number: img_0101 and img_0102 differ at index 7, and
  // stepping back to index 4 takes in the whole run.
  size_t start = common;
  while (start > 0 && isFrameDigit(a[start - 1])) --start;
  const size_t endA = digitRunEnd(a, start);
  const size_t endB = digitRunEnd(b, start);
  // The text after the runs must be equal, so a_01_v1 and a_02_v2 do not match.
  if (a.size() - endA != b.size() - endB || a.compare(endA, std::string::npos, b, endB, std::string::npos) != 0)
    return false;
  infoA = infoOf(a, start, endA);
  infoB = infoOf(b, start, endB);
  return true;
}

bool isNumberedFileName(const std::string& candidate, const std::string& reference) {
  SequenceFrameInfo a, b;
  return matchSequenceFileNames(candidate, reference, a, b);
}

void addFileToSequenceMap(SequenceMap& map, const std::string& key, const std::string& name) {
  const auto [begin, end] = map.entries.equal_range(key);
  for (auto it = begin; it != end; ++it) {
    SequenceFrameInfo stored{-1, 0, 0}, added{-1, 0, 0};
    if (!matchSequenceFileNames(it->second.name, name, stored, added)) continue;
    // A repeated name matches its entry but adds no frame.
    if (stored.offset >= 0) {
      // An entry opens without frames, so its own run goes in along with the new one; the set
      // drops repeats.
      it->second.frames.insert(stored);
      it->second.frames.insert(added);
    }
    return;
  }
  // The hint places the new entry behind the others of its key, which keeps them in opening order.
  map.entries.insert(end, {key, SequenceMap::Entry{name, {}}});
}

void collectSequences(const SequenceMap& map, std::vector<SequenceDisplayEntry>& out, int style) {
  for (const auto& [key, entry] : map.entries) {
    if (entry.frames.empty()) {
      out.push_back({key, entry.name, false});
      continue;
    }
    for (const FrameGroup& group : groupsOf(entry.frames)) {
      const int offset = group.ranges.front().first.offset;
      out.push_back({key, replaceRun(entry.name, offset, rangeText(group, style)), group.ranges.size() > 1});
    }
  }
}

void collectSequenceOutputs(const SequenceMap& map, std::vector<ImageBrowserOutput>& out) {
  for (const auto& [key, entry] : map.entries) {
    // An entry without frames has no groups and therefore adds no output.
    for (const FrameGroup& group : groupsOf(entry.frames)) {
      for (const auto& [first, last] : group.ranges) {
        const size_t start = static_cast<size_t>(first.offset);
        ImageBrowserOutput output;
        output.setSequenceName(
            SequenceName(key, entry.name.substr(0, start), first.length, entry.name.substr(digitRunEnd(entry.name, start))));
        output.setFirstFrame(first.value);
        output.setLastFrame(last.value);
        out.push_back(output);
      }
    }
  }
}
