#pragma once

#include <array>
#include <cstdint>
#include <vector>

class MetaDataInterface;
struct ExtractorSettings;
struct kovamxf_file_t;

// The look an opened camera MXF clip keeps in its track metadata: the KLF2
// look LUT of the user-acquisition item and the RDD 18 ASC CDL values.
class MxfMetadataLook {
 public:
  MxfMetadataLook(MetaDataInterface& reporter, const ExtractorSettings& settings)
      : reporter(reporter), settings(settings) {}

  // The look built in a colour core of its own, which reports through the
  // reporter and is discarded. Only with the settings' look output on.
  // Throws ErrorValue "No rdd18cam track block found" or "No asc cdl values
  // found".
  void loadMxfLookIntoCore(kovamxf_file_t* clip);
  // Its two reads: the 215814-byte KLF2 block of the first look-LUT set of
  // kind 1 (empty when there is none or an item it needs is missing, the
  // LUT data short among them), and the ten ASC CDL values (slope, offset,
  // power red to blue, saturation), which throw as above.
  static std::vector<uint8_t> lookLutBlockFromMxf(kovamxf_file_t* clip);
  static std::array<double, 10> ascCdlFromMxf(kovamxf_file_t* clip);

 private:
  MetaDataInterface& reporter;
  const ExtractorSettings& settings;
};
