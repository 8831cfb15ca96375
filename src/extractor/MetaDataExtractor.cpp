#include "extractor/MetaDataExtractor.h"

#include <algorithm>
#include <cctype>

#include "base/StringFunctions.h"
#include "extractor/CygdrivePath.h"
#include "extractor/LutFormatTables.h"

namespace {

constexpr int kMaxLagOverplus = 5;
constexpr const char* kDefaultColorSpace = "REC-709";

}  // namespace

MetaDataExtractor::MetaDataExtractor() {
  initLutFormats();
  initColorSpaces();
  const auto iridas = lutFormatTable().find("Iridas");
  if (iridas != lutFormatTable().end()) lutSettings = iridas->second;
  const auto rec709 = colorSpaceTable().find(kDefaultColorSpace);
  lutSettings.colorSpaceId = rec709 != colorSpaceTable().end() ? rec709->second : 0;
  lutSettings.lutSize = 33;
  lutSettings.includeCdl = false;
  colorSpaceName = kDefaultColorSpace;
}

MetaDataExtractor::~MetaDataExtractor() = default;

void MetaDataExtractor::initLutFormats() { fillLutFormatTable(); }

void MetaDataExtractor::initColorSpaces() { fillColorSpaceTable(); }

std::string MetaDataExtractor::colorSpaceNameForId(int id) {
  for (const auto& [name, value] : colorSpaceTable())
    if (value == id) return name;
  return std::string();
}

int MetaDataExtractor::countDigits(uint64_t n) { return n <= 9 ? 1 : 1 + countDigits(n / 10); }

std::vector<std::string> MetaDataExtractor::listColorSpaces() const {
  std::vector<std::string> names;
  for (const auto& entry : colorSpaceTable()) names.push_back(entry.first);
  return names;
}

std::vector<std::string> MetaDataExtractor::listLutFormats() const {
  std::vector<std::string> lines;
  for (const auto& [name, row] : lutFormatTable()) {
    std::string line = formatString("%25s  ", name.c_str());
    for (int size : row.lutSizes) line += formatString("%2d ", size);
    lines.push_back(line);
  }
  return lines;
}

void MetaDataExtractor::reportMessage(int level, const std::string& text) {
  message(static_cast<unsigned>(level), text);
}

void MetaDataExtractor::reportProgress(int32_t frameIndex) { progress(static_cast<long>(frameIndex)); }

void MetaDataExtractor::resetClipState() {
  lagOverplus = 0;
  colorSpaceName = kDefaultColorSpace;
}

// The lag frames belong to this range alone: a range without spare frames
// has none, whatever an earlier range had.
void MetaDataExtractor::prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) {
  first = 0;
  end = frameCount;
  lagOverplus = 0;
  if (rangeEnd >= 0 && rangeEnd < frameCount) end = rangeEnd + 1;
  if (rangeStart >= 0 && rangeStart < end)
    first = static_cast<uint32_t>(rangeStart);
  else if (rangeStart >= frameCount)
    first = static_cast<uint32_t>(frameCount - 1);
  rangeFirst = first;
  reportMessage(1, formatString("Preparing range : %u-%u\n", first, static_cast<uint32_t>(end - 1)));
  if (!lensLag) return;
  const int spare = frameCount - end - 1;
  if (spare <= 0) return;
  lagOverplus = std::min(spare, kMaxLagOverplus);
  end += lagOverplus;
  reportMessage(1, formatString("Lag overplus: %u-%u, actual overplus: %d\n", first, static_cast<uint32_t>(end - 1),
                                lagOverplus));
}

void MetaDataExtractor::setLutSettings(const LutExportSettings& settings) {
  lutSettings = settings;
  lutSettingsGiven = true;
}

void MetaDataExtractor::setCsvSeparator(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text == "\\t" || lower == "tab")
    csvSeparator = "\t";
  else
    csvSeparator = text.substr(0, 1);
}

void MetaDataExtractor::setOutputFolder(const std::string& folder) { outputFolder = normalizeCygdrivePath(folder); }

void MetaDataExtractor::setLensSectionBorders(const std::string& first, const std::string& last) {
  lensSectionFirst = first;
  lensSectionLast = last;
}

int MetaDataExtractor::setRangeStart(int frame) {
  rangeStart = std::max(frame, 0);
  return 0;
}

int MetaDataExtractor::setRangeEnd(int frame) {
  rangeEnd = std::max(frame, 0);
  return 0;
}
