#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct CameraDeviceInformation;

// 68 rows: camera identity, software, creation date and time, exposure,
// frame rates, the eight timecode records, storage medium, UMID and UUID.
void cameraDeviceInformationToEntries(const CameraDeviceInformation& section, std::vector<MetaDataEntry>& entries,
                                      bool hex);

std::string cameraFamilyToText(const uint32_t& typeId);
std::string cameraProductToText(const uint16_t& product);
// Only the option suffixes of the sub-product bits (" QJ Monochrome").
std::string cameraTypeToText(const uint16_t& subProduct, const uint16_t& product, const uint8_t* supName);
// The character after the SUP name's first '_' as a digit value; 0 without one.
int supNameVariant(const uint8_t* supName);
std::string supVersionToText(const uint32_t& word);
std::string cameraIndexToText(const uint32_t& word);
// "CCYY/MM/DD" of the BCD word (no unset test).
std::string dateToText(uint32_t word);
// "UTC" with sign and hours:minutes; "--" when unset.
std::string timezoneOffsetToText(uint32_t word);
std::string hoursMinutesToText(uint32_t word);
std::string exposureTimeToText(const uint32_t& word);
std::string shutterAngleToText(const uint32_t& word, bool withUnit);
// The 64-bit value's bytes as characters; high word follows the low one.
std::string storageMediaSerialToText(const uint32_t* lowWord);
std::string uuidToText(const CameraDeviceInformation& section);

}  // namespace KovaRawMeta
