/*
 * Turns the noise reduction section of a raw file header into text rows, in a fixed order. Numbers
 * such as 2516 count from the start of the file header, not of the section, which is why the
 * writer is also given kOffset. RawConverterSettings::applyToFileHeader writes the same fields.
 */
#include "metadata/NoiseReductionInformation.h"

#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

// An unset word means noise reduction was off.
std::string modeText(uint32_t word) { return word == 0 || !isValidU32(word) ? "OFF" : word == 1 ? "KNR-1" : "?"; }

// Zero and the all-ones word both read as OFF; a word above 3 gives a question mark.
std::string appliedText(uint32_t word) {
  switch (word) {
    case 0:
    case 0xFFFFFFFFu: return "OFF";
    case 1: return "NORMAL";
    case 2: return "STRONG";
    case 3: return "MANUAL";
    default: return "?";
  }
}

}  // namespace

void noiseReductionInformationToEntries(const NoiseReductionInformation& section, std::vector<MetaDataEntry>& entries,
                                        bool hex) {
  SectionEntryWriter out(section.bytes, NoiseReductionInformation::kOffset, entries, hex);
  out.validRow("Valid NoiseReductionInformation");
  out.wordRow("Noise Reduction Version", 2516, uint32ToText(out.u32(2516)));
  out.wordRow("Noise Reduction Mode", 2520, modeText(out.u32(2520)));
  out.floatRow("Noise Reduction Strength", 2524, floatToText(out.f32(2524)));
  out.wordRow("Noise Reduction Applied", 2528, appliedText(out.u32(2528)));
}

}  // namespace KovaRawMeta
