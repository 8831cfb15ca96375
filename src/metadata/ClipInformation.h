#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct ClipInformation;

// 14 rows: slate and production texts, circle take, and the labelled parts of
// the free text ("Location:", "Operator:", "UserInfo1:", "UserInfo2:").
void clipInformationToEntries(const ClipInformation& section, std::vector<MetaDataEntry>& entries, bool hex);

std::string circleTakeToText(const uint32_t& word);
// Gives each labelled ';'-separated part to its row; a later part wins.
void splitClipInfoText(const std::string& combined, MetaDataEntry& location, MetaDataEntry& operatorEntry,
                       MetaDataEntry& userInfo1, MetaDataEntry& userInfo2);

}  // namespace KovaRawMeta
