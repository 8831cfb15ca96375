#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class ImageBrowserOutput;

// The varying digit run of one file name.
struct SequenceFrameInfo {
  int offset = 0;
  int value = 0;
  int length = 0;
  bool operator<(const SequenceFrameInfo& other) const {
    return std::tie(offset, value, length) < std::tie(other.offset, other.value, other.length);
  }
};

// One browser item: a sequence's display name such as shot_[0001-0100].dpx,
// or a file that no other file matched.
struct SequenceDisplayEntry {
  std::string key;
  std::string displayName;
  bool gapped = false;
};

// Groups file names fed one at a time into sequences: two names belong
// together when they differ in one run of digits only. No sorting is needed.
class SequenceMap {
 public:
  struct Entry {
    std::string name;
    std::set<SequenceFrameInfo> frames;
  };
  // Entries of one key keep their opening order.
  std::multimap<std::string, Entry> entries;
};

// True when the names differ in one digit run at most, with that run's info
// in each name; equal names match without infos (both left untouched).
bool matchSequenceFileNames(const std::string& stored, const std::string& added, SequenceFrameInfo& storedInfo,
                            SequenceFrameInfo& addedInfo);
bool isNumberedFileName(const std::string& candidate, const std::string& reference);
void addFileToSequenceMap(SequenceMap& map, const std::string& key, const std::string& name);
// Style 0: "0001-0010,0012-0020####" (a sequence name); 1: "[0001-0020]";
// any other: the number is removed. The entry name's own digit run is the one
// replaced.
void collectSequences(const SequenceMap& map, std::vector<SequenceDisplayEntry>& out, int style);
void collectSequenceOutputs(const SequenceMap& map, std::vector<ImageBrowserOutput>& out);
