#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "extractor/LookRecords.h"

class KovaRawHeader;

// The looks of a sequence's raw frame headers, first frame of each look only.
class LookCollector {
 public:
  // Rebuilds the XML look of cameras before KLF2 looks (with the packed tone
  // map when the holder read it).
  void collectLookXml(int frameIndex, const KovaRawHeader& holder, std::vector<LookFileRecord>& out);
  // Gathers the look names of KLF2 cameras.
  void collectLookName(int frameIndex, const KovaRawHeader& holder, std::map<int, LookNameRecord>& out,
                       const std::string& framePath);
  // Forgets the looks seen, at the start of a sequence.
  void clearCollectedLooks();
  // Two 12-bit values from every three bytes (whole steps only), each in
  // decimal followed by a blank.
  static std::string unpackToneMapLut(const uint8_t* bytes, size_t count);

 private:
  std::multimap<std::string, LookFileRecord> collectedLooks;
  std::set<std::string> collectedLookNames;
};
