/*
 * Lists the sound section as rows: the valid word, the timecode record, five text fields and the
 * place of the audio data. Offsets count from the start of the whole header, and the fields
 * adjoin: 1836 + 32 = 1868, and so on up to 1996.
 */
#include "metadata/SoundInformation.h"

#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/HeaderTimecodeRecord.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

void soundInformationToEntries(const SoundInformation& section, std::vector<MetaDataEntry>& entries, bool hex) {
  SectionEntryWriter out(section.bytes, SoundInformation::kOffset, entries, hex);
  out.validRow("Valid SoundInformation");
  // Collected in a group of its own because the hex attributes are added to a whole group; the
  // finished rows are then copied into the caller's list.
  MetaDataGroup timecode("SoundTimeCode");
  timecodeRecordToEntries("Sound TC", out.field(1820), timecode.entries, false);
  if (hex) addTimecodeHexAttributes("Sound TC", out.field(1820), timecode);
  entries.insert(entries.end(), timecode.entries.begin(), timecode.entries.end());
  out.textRow("Sound File Name", 1836, 32);
  out.textRow("Sound Roll", 1868, 32);
  out.textRow("Audio Scene Name", 1900, 32);
  out.textRow("Audio Take Name", 1932, 32);
  out.textRow("Audio Info", 1964, 32);
  out.wordRow("Audio Data Offset", 1996, uint32ToText(out.u32(1996)), "bytes");
  out.wordRow("Audio Data Size", 2000, uint32ToText(out.u32(2000)), "bytes");
}

}  // namespace KovaRawMeta
