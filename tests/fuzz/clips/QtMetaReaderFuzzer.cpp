// The QuickTime metadata reader over a file of the input: the moov search,
// static keys and their dumps, timecodes, the first frame, frame atoms and
// the extraction of headers and groups for the first frames.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/ErrorValue.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace {

// At most eight frames a run, whatever the clip claims.
class FirstFrames : public MetaDataInterface {
 public:
  void prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) override {
    first = 0;
    end = frameCount < 8 ? frameCount : 8;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/lumora-fuzz-qtmeta-" + std::to_string(getpid()) + ".mov";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  FirstFrames owner;
  try {
    QuicktimeUtil reader(path, &owner);
    reader.readStaticKeys(true);
    reader.dumpStaticKeys();
    reader.dumpLut3dArray("com.kova.camera.look.lut3d");
    reader.getDynamicMetadataVersion();
    const int64_t frames = reader.getFrameCount();
    reader.computeTimecodes(frames < 64 ? frames : 64);
    reader.findFirstFrameOffset();
    QuicktimeUtil::FrameIndex index;
    reader.buildFrameIndex(index);
    FrameAtomHeader header;
    DynamicMetadataRecord record;
    uint32_t previous = 0;
    int status = 0;
    int read = 0;
    for (const auto& [n, offset] : index) {
      if (++read > 16) break;
      reader.readFrameAtoms(n, offset, header, record, status);
      reader.checkFrameNumber(record, n, offset, previous);
    }
    reader.setUseDynamicMetadata(true);
    std::vector<std::vector<MetaDataGroup>> groups;
    std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
    reader.extractMetadata(groups, headers, false, false);
  } catch (const ErrorValue&) {
  }
  return 0;
}
