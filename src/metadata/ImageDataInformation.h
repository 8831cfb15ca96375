#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;
class MetaDataGroup;

namespace KovaRawMeta {

struct ImageDataInformation;

// 17 rows: size, raw packing and encoding, the active and full image
// rectangles, image data place and the sensor readout offsets.
void imageDataInformationToEntries(const ImageDataInformation& section, std::vector<MetaDataEntry>& entries, bool hex);

std::string rawDataTypeToText(const uint32_t& word);
std::string rawDataSpaceToText(const uint32_t& word);
// Case-insensitive inverse of rawDataSpaceToText; 0 for any other text.
uint32_t rawDataSpaceFromText(const std::string& text);
// Appends base " Width", " Height", " Top", " Left" of a 16-byte rectangle
// stored as left, top, width, height.
void rectangleToEntries(const std::string& baseName, const uint8_t* rectangle, std::vector<MetaDataEntry>& entries);
void addRectangleHexAttributes(const std::string& baseName, const uint8_t* rectangle, MetaDataGroup& group);
std::string rectangleToText(const uint8_t* rectangle);

}  // namespace KovaRawMeta
