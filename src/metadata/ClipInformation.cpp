/*
 * Turns the clip section of the header into display rows, in a fixed order that the caller's list
 * keeps. Most rows go straight from bytes to text through the section writer. Four rows share one
 * ';'-separated text: they are first added as "--" and then overwritten in place by the splitter,
 * so a row whose label is absent keeps "--".
 */
#include "metadata/ClipInformation.h"

#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "metadata/DisplayText.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/MetaDataEntry.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

// The shared text ends at 1432 + 256 = 1688, where the camera clip name starts.
constexpr int kCombinedAt = 1432;
constexpr int kCombinedSize = 256;

struct TextField {
  const char* name;
  int at;
  int size;
};

// The fields lie back to back, each offset plus its size giving the next, up to 1400 where the
// production company follows.
constexpr TextField kLeadingTexts[] = {{"Reel", 1272, 8},           {"Scene", 1280, 16},
                                       {"Take", 1296, 8},           {"Director", 1304, 32},
                                       {"Cinematographer", 1336, 32}, {"Production", 1368, 32}};

}  // namespace

void clipInformationToEntries(const ClipInformation& section, std::vector<MetaDataEntry>& entries, bool hex) {
  SectionEntryWriter out(section.bytes, ClipInformation::kOffset, entries, hex);
  out.validRow("Valid ClipInformation");
  for (const TextField& field : kLeadingTexts) out.textRow(field.name, field.at, field.size);
  out.wordRow("Circle Take", 1268, circleTakeToText(out.u32(1268)));
  out.textRow("Production Company", 1400, 32);
  // Index of the first of the four placeholder rows. The split below relies on each bytesRow call
  // having added one row.
  const size_t first = entries.size();
  for (const char* name : {"Location", "Operator", "User Info 1", "User Info 2"})
    out.bytesRow(name, kCombinedAt, kCombinedSize, "--");
  const std::string combined = fieldText(out.field(kCombinedAt), kCombinedSize);
  // The splitter gets references into the vector, so no row may be added until it returns; growth
  // could move the entries.
  if (combined != "--")
    splitClipInfoText(combined, entries[first], entries[first + 1], entries[first + 2], entries[first + 3]);
  out.textRow("Camera Clip Name", 1688, 24);
}

// Any word other than 0 and 1, all bits set included, reads "--".
std::string circleTakeToText(const uint32_t& word) { return word == 0 ? "no" : word == 1 ? "yes" : "--"; }

void splitClipInfoText(const std::string& combined, MetaDataEntry& location, MetaDataEntry& operatorEntry,
                       MetaDataEntry& userInfo1, MetaDataEntry& userInfo2) {
  struct Target {
    const char* word;
    const char* label;
    MetaDataEntry& entry;
  };
  Target targets[] = {{"Location", "Location:", location},
                      {"Operator", "Operator:", operatorEntry},
                      {"UserInfo1", "UserInfo1:", userInfo1},
                      {"UserInfo2", "UserInfo2:", userInfo2}};
  std::vector<std::string> parts;
  boost::algorithm::split(parts, combined, [](char c) { return c == ';'; });
  for (std::string& part : parts) {
    // Targets are tried in table order and the first whose word occurs anywhere in the part takes
    // it; a part that matches none is dropped.
    for (Target& target : targets) {
      if (part.find(target.word) == std::string::npos) continue;
      const size_t label = part.find(target.label);
      // The label is cut out and the rest trimmed: "Location: Stage 4;Operator: B" gives "Stage 4"
      // and "B".
      if (label != std::string::npos) part.erase(label, std::string(target.label).size());
      target.entry.value = displayText(boost::algorithm::trim_copy(part));
      break;
    }
  }
}

}  // namespace KovaRawMeta
