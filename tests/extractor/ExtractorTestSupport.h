#pragma once

#include <OpenEXR/ImfHeader.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "metadata/KovaFileHeaderV3.h"

class MetaDataExtractor;

namespace ExtractorTest {

// The reports of an extractor, as (level, text), while the recorder lives.
class Messages {
 public:
  explicit Messages(MetaDataExtractor& extractor);
  const std::vector<std::pair<unsigned, std::string>>& all() const { return messages; }
  // The texts reported at one level.
  std::vector<std::string> at(unsigned level) const;

 private:
  std::vector<std::pair<unsigned, std::string>> messages;
};

// A 16-bit luma DPX of width x height written by our DPX writer, with the
// given user-data chunks (name, payload).
void writeDpx(const std::string& path, int width, int height,
              const std::vector<std::pair<std::string, std::string>>& chunks = {});

// A 232-byte snapshot record with version 1 and creator "LMR".
std::string snapshotRecord(const std::string& look, const std::string& exposure, const std::string& white,
                           const std::string& gamma);

// A camera header written by Python's struct (data/xmp_frame_header.py) into
// the file path, then read back.
KovaRawMeta::KovaFileHeaderV3 xmpFrameHeader(const std::string& path, int colourSpace,
                                             const std::string& model = "VESTA Tiko",
                                             const std::string& timecode = "10:20:30:12");

// A camera MXF clip written by the test tree's generator from a JSON
// description; its folder is made when missing.
void writeCameraMxf(const std::string& path, const std::string& json);
// A camera movie of the QuickTime tests' generator at path, with the
// generator's options, frames of 64 bytes unless real ProRes frames are asked
// for; returns the path.
std::string writeCameraMovie(const std::string& path, const std::vector<std::string>& options,
                             bool proresFrames = false);

// The standard output of a program that must succeed, without its final line ends.
std::string probe(const std::vector<std::string>& arguments);

// The names of the entries of a folder, sorted.
std::vector<std::string> sortedFileNames(const std::string& folder);

// A width x height RGBA OpenEXR file (4 x 2 by default) written by the
// OpenEXR library, whose header the caller may add to.
void writeExr(const std::string& path, const std::function<void(Imf::Header&)>& addAttributes = {},
              const Imath::Box2i& dataWindow = Imath::Box2i({0, 0}, {3, 1}));

}  // namespace ExtractorTest
