#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MetaDataGroup;
class MetaDataInterface;
class MoovParser;
struct QtHeaderSource;
struct DynamicMetadataRecord;
namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// The first 24 bytes of a frame's sample: its size (host order), "icpf" and
// the first 16 bytes of the ProRes frame header.
using FrameAtomHeader = std::array<unsigned char, 24>;

// Reads the camera metadata of one QuickTime clip: the moov atom (held whole
// in memory and answered by a MoovParser), the static camera keys, each
// frame's dynamic metadata, the clip's timecodes, and from them one camera
// header and one list of metadata groups per frame. Every message goes to
// the owner. An instance belongs to the thread that made it.
class QuicktimeUtil {
 public:
  using KeyMap = std::map<std::string, std::string>;
  using FrameIndex = std::map<uint32_t, uint64_t>;
  using LensKeys = std::array<std::string, 12>;

  // Throws ErrorValue when the file cannot be opened or holds no
  // usable moov atom (the moov failures are reported at level 4 first).
  QuicktimeUtil(const std::string& path, MetaDataInterface* owner);
  // Over a file its caller opened at path: the reader owns it from here on
  // and closes it, also when it throws.
  QuicktimeUtil(std::FILE* openFile, const std::string& path, MetaDataInterface* owner);
  virtual ~QuicktimeUtil();
  QuicktimeUtil(const QuicktimeUtil&) = delete;
  QuicktimeUtil& operator=(const QuicktimeUtil&) = delete;

  // Where messages go from now on, for a reader that opened its movie
  // without an owner.
  void setOwner(MetaDataInterface* newOwner) { owner = newOwner; }
  void setUseDynamicMetadata(bool on) { useDynamicMetadata = on; }
  void setExtendedMetadata(bool on) { extendedMetadata = on; }
  // 1 selects the first release's lens-encoder key names, 3 and more the
  // current ones; other versions leave the names as they are.
  void setMetadataVersion(int version);
  // "SUP" or "SUP62"; any other text changes nothing.
  void setLensEncoderKeySet(const std::string& name);
  const LensKeys& getLensKeys() const { return lensKeys; }

  // Tests of the trimmed, upper-cased "com.kova.camera.CameraModel" key;
  // false while the static keys have not been read.
  bool cameraModelMatches(const std::string& text, bool contains) const;
  bool isKorinOrVestaTiko() const;
  bool isVestaTiko() const;
  bool isZqjModel() const;
  bool isRecentCameraModel() const;

  // 0 when the end of the file cannot be reached; leaves the position there.
  int64_t getFileSize();
  int seek(int64_t offset, int origin);
  int64_t tell();
  size_t read(void* buffer, size_t size, size_t count);
  size_t write(const void* buffer, size_t size, size_t count);

  // The parser of this movie's moov, for what a player needs of it.
  MoovParser& getMoovParser() { return forwardedParser(); }

  // -1 when the video track's sample table cannot be counted.
  int64_t getFrameCount();
  bool getImageDimensions(uint32_t& width, uint32_t& height);
  bool getFieldInfo(unsigned char fields[2]);
  bool getCompressorName(std::pair<std::string, std::string>& codec);
  // Frame number (from 1) -> file offset of the frame's sample.
  bool buildFrameIndex(FrameIndex& index);

  // Static keys. 0 when the parser read them, 1 when it failed (the map then
  // holds what it delivered). With the look, the look side file's name and
  // text are taken from the look keys when both are there.
  int readStaticKeys(bool withLook);
  KeyMap& getKeyMap() { return keyMap; }
  bool getKeyText(const std::string& key, std::string& text) const;
  // The position of "None.xml" in the side file's name (the text then
  // empty), else -1.
  int64_t getLookFileNames(std::string& fileName, std::string& xml) const;
  std::string dumpStaticKeys() const;
  std::string dumpLut3dArray(const std::string& key) const;
  // Four bytes, most significant first; 0 for a shorter text.
  static float readBigEndianFloat(const std::string& bytes);

  // Per-frame atoms. The first frame's offset, -1 when a seek fails, -2 when
  // no frame header can be read.
  int64_t findFirstFrameOffset();
  // Reads frame n's icpf header and admd record at offset p and reports
  // damaged frames; status is the code of the last seek or read.
  void readFrameAtoms(uint32_t n, uint64_t p, FrameAtomHeader& header, DynamicMetadataRecord& record, int& status);
  // True, with a report, when the camera's frame number does not follow the
  // previous one.
  bool checkFrameNumber(const DynamicMetadataRecord& record, uint32_t n, uint64_t atomOffset, uint32_t& previous);
  // 1, 2 or 3; 0 when the version is missing or unknown.
  int getDynamicMetadataVersion() const;
  void dumpFrameNumberFlags(uint32_t frameWord);

  // Timecodes.
  bool readStartTimecodeFrame(uint32_t& frame, bool& drop);
  void computeTimecodes(int64_t frameCount);
  std::vector<std::string> getTimecodes() const { return timecodes; }
  std::vector<std::string> getRelativeTimecodes() const { return relativeTimecodes; }
  bool isDropFrame() const { return dropFrame; }
  struct TimecodeFields {
    int hours;
    int tensOfMinutes;
    int minuteUnits;
    int seconds;
    int frames;
  };
  // A frame count (of a day at most) at fps, drop-frame when asked.
  static TimecodeFields framesToTimecodeFields(int fps, uint32_t frame, bool drop);
  static void appendTimecodes(std::vector<std::string>& list, int rate, const TimecodeFields& start, int64_t count,
                              bool drop);

  // Extraction: one camera header and, with groups, one group list per frame
  // of the owner's range (or of the listed frames), in frame order.
  int extractFrameMetadata(const std::vector<uint32_t>& frames, std::vector<std::vector<MetaDataGroup>>& groups,
                           std::vector<KovaRawMeta::KovaFileHeaderV3>& headers, bool withLook, bool readKeys,
                           bool withGroups);
  int extractMetadata(std::vector<std::vector<MetaDataGroup>>& groups,
                      std::vector<KovaRawMeta::KovaFileHeaderV3>& headers, bool withLook, bool readKeys);
  int extractHeaders(std::vector<KovaRawMeta::KovaFileHeaderV3>& headers, bool withLook, bool readKeys);
  int extractHeadersForFrames(const std::vector<uint32_t>& frames, std::vector<KovaRawMeta::KovaFileHeaderV3>& headers,
                              bool withLook, bool readKeys);
  bool buildFrameHeader(const DynamicMetadataRecord& record, uint32_t frameNumber, bool withGroups,
                        KovaRawMeta::KovaFileHeaderV3& header, std::vector<MetaDataGroup>& groups);

  // The camera header and groups of one frame from the static keys and the
  // frame's record, and the per-frame parts of it.
  void buildCameraHeader(const DynamicMetadataRecord& record, KovaRawMeta::KovaFileHeaderV3& header);
  void buildHeaderGroups(const DynamicMetadataRecord& record, const KovaRawMeta::KovaFileHeaderV3& header,
                         uint32_t frameNumber, std::vector<MetaDataGroup>& groups);
  void applyFrameToCameraDevice(const DynamicMetadataRecord& record, unsigned char* block, bool drop);
  void applyFrameToLens(const DynamicMetadataRecord& record, unsigned char* block);

  // Parser messages reach the owner, and the frame code writes its
  // diagnostic dumps, while this is set.
  bool verbose = false;

 private:
  // The whole top-level moov atom, header included.
  std::vector<char> readMoov();
  [[noreturn]] void failMoov(const char* report, const char* exceptionText);
  MoovParser& forwardedParser();
  void report(int level, const std::string& text) const;
  bool computeStartTimecode(int& fps, uint32_t& start, bool& doubled);
  // The project rate in whole frames a second; false, with the report, when
  // the key holds none.
  bool projectTimecodeRate(int& fps);
  void updateLaterFrame(uint32_t n, const DynamicMetadataRecord& record, KovaRawMeta::KovaFileHeaderV3& header,
                        std::vector<MetaDataGroup>* groups);
  void refineFirstFrameGroups(std::vector<MetaDataGroup>& groups);
  // What the header builder and key tables read of this reader; the movie's
  // structure (dimensions, fields, compressor) only when asked.
  QtHeaderSource headerSource(bool withMovieStructure);

  bool useDynamicMetadata = false;
  bool extendedMetadata = false;
  int32_t forcedMetadataVersion = -1;
  std::string path;
  std::FILE* file = nullptr;
  std::unique_ptr<MoovParser> parser;
  bool forwarding = false;
  KeyMap keyMap;
  MetaDataInterface* owner;
  LensKeys lensKeys;
  std::string lookXmlFileName;
  std::string lookXml;
  std::string lookLutKey;
  bool dropFrame = false;
  std::vector<std::string> timecodes;
  std::vector<std::string> relativeTimecodes;
};
