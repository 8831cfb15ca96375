/*
 * Opens one movie, finds its top-level moov atom and hands the bytes to a MoovParser, which then
 * answers the questions about the video track. The file handle is open for the object's whole life
 * and has a single position that the seek, read and size methods all move, so code that reads must
 * seek first. Camera model tests look in the key map instead and stay false until the static keys
 * are read. Failures to find the moov are reported to the owner and then thrown, so a constructed
 * object has a parser.
 */
#include "clips/qtmeta/QuicktimeUtil.h"

#include <cstring>

#include "base/ErrorValue.h"
#include "clips/qtmeta/BigEndian.h"
#include "clips/qtmeta/CameraModelText.h"
#include "clips/qtmeta/MoovParser.h"
#include "metadata/HeaderConstants.h"
#include "metadata/MetaDataInterface.h"

namespace {

// Bounds the buffer that readMoov allocates, because the size it allocates by comes from the file.
constexpr uint64_t kMaxMoovSize = 0xA00000;
// Enough for the 32-bit size, the type and the 64-bit size that may follow, so one read serves
// both header forms.
constexpr size_t kAtomHeaderRead = 16;
constexpr const char* kCameraModelKey = "com.kova.camera.CameraModel";

std::FILE* openForReading(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw ErrorValue("Cannot open file %s for reading", path.c_str());
  return file;
}

}  // namespace

QuicktimeUtil::QuicktimeUtil(const std::string& clipPath, MetaDataInterface* clipOwner)
    : QuicktimeUtil(openForReading(clipPath), clipPath, clipOwner) {}

QuicktimeUtil::QuicktimeUtil(std::FILE* openFile, const std::string& clipPath, MetaDataInterface* clipOwner)
    : path(clipPath), file(openFile), owner(clipOwner) {
  const auto fileSize = static_cast<uint64_t>(getFileSize());
  std::vector<char> moov;
  try {
    moov = readMoov();
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the file has to be closed here
    // before the error travels on.
    std::fclose(file);
    throw;
  }
  // The parser keeps the only copy: a moov of 10 MiB is held once.
  parser = std::make_unique<MoovParser>(std::move(moov), fileSize);
  // The same names that "SUP62" selects; they hold until setMetadataVersion or
  // setLensEncoderKeySet picks others.
  lensKeys = KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default);
}

QuicktimeUtil::~QuicktimeUtil() { std::fclose(file); }

void QuicktimeUtil::report(int level, const std::string& text) const {
  if (owner != nullptr) owner->reportMessage(level, text);
}

// Reports first, since the throw ends the call. It never returns, so the checks in readMoov need
// no else branch. The "%s" keeps the text from being taken as a format.
void QuicktimeUtil::failMoov(const char* reportText, const char* exceptionText) {
  report(4, reportText);
  throw ErrorValue("%s", exceptionText);
}

// Top-level atoms are walked by their sizes. An atom of size 0, one smaller
// than its own header or one reaching past the file ends the search, so a
// damaged file can neither loop nor send the search outside the file.
std::vector<char> QuicktimeUtil::readMoov() {
  const uint64_t fileSize = static_cast<uint64_t>(getFileSize());
  uint64_t pos = 0;
  for (;;) {
    // Sixteen or fewer bytes left also end the search. This keeps pos below fileSize, so the
    // subtractions fileSize - pos below cannot wrap.
    if (pos + kAtomHeaderRead >= fileSize)
      failMoov("Failed to retrieve moov atom.\n", "failed to retrieve moov atom");
    if (fseeko(file, static_cast<off_t>(pos), SEEK_SET) != 0)
      failMoov("Failed to seek, looking for moov atom.\n", "failed to seek, looking for moov atom");
    unsigned char header[kAtomHeaderRead];
    if (std::fread(header, 1, kAtomHeaderRead, file) != kAtomHeaderRead)
      failMoov("Failed to read atom header, looking for moov atom.\n",
               "failed to read atom header, looking for moov atom");
    uint64_t size = readBigEndian32(header);
    uint64_t headerSize = 8;
    // A 32-bit size of 1 says that the real size is the 64-bit number after the type, which makes
    // the header 16 bytes long.
    if (size == 1) {
      size = readBigEndian64(header + 8);
      headerSize = 16;
    }
    const bool isMoov = std::memcmp(header + 4, "moov", 4) == 0;
    // Tested before the general size check so that an oversized moov gets its own message. The 10
    // MiB limit is for the moov alone; other atoms may be as large as the file allows.
    if (isMoov && (size > kMaxMoovSize || size > fileSize - pos))
      failMoov("Unexpectedly large moov atom.\n", "unexpectedly large moov atom");
    if (size < headerSize || size > fileSize - pos)
      failMoov("Failed to retrieve moov atom.\n", "failed to retrieve moov atom");
    if (!isMoov) {
      // With atoms of 32 and 1000 bytes in front of the moov, pos goes 0, 32, 1032. The checks
      // above make each step at least 8 bytes and keep pos within the file.
      pos += size;
      continue;
    }
    // A moov with the short header may be 8 to 15 bytes long. The copy of 16 bytes would then
    // overrun the buffer and the size of the rest would wrap.
    if (size < kAtomHeaderRead)
      failMoov("Failed to read moov atom contents.\n", "failed to read moov atom contents");
    std::vector<char> moov(size);
    // The first 16 bytes are already read and the file position is just behind them, so the rest
    // is read without another seek.
    std::memcpy(moov.data(), header, kAtomHeaderRead);
    const size_t rest = size - kAtomHeaderRead;
    if (std::fread(moov.data() + kAtomHeaderRead, 1, rest, file) != rest)
      failMoov("Failed to read moov atom contents.\n", "failed to read moov atom contents");
    return moov;
  }
}

void QuicktimeUtil::setMetadataVersion(int version) {
  // Also read by getDynamicMetadataVersion, where a negative value means that no version is
  // forced.
  forcedMetadataVersion = version;
  if (version == 1)
    setLensEncoderKeySet("SUP");
  else if (version >= 3)
    setLensEncoderKeySet("SUP62");
}

void QuicktimeUtil::setLensEncoderKeySet(const std::string& name) {
  if (name == "SUP")
    lensKeys = KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Older);
  else if (name == "SUP62")
    lensKeys = KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default);
}

// The text must be upper-case already, because only the model from the key map is converted.
bool QuicktimeUtil::cameraModelMatches(const std::string& text, bool contains) const {
  const auto found = keyMap.find(kCameraModelKey);
  if (found == keyMap.end()) return false;
  const std::string model = trimmedUpperText(found->second);
  return contains ? model.find(text) != std::string::npos : model == text;
}

bool QuicktimeUtil::isKorinOrVestaTiko() const {
  return cameraModelMatches("KOVA KORIN", false) || cameraModelMatches("KOVA VESTA TIKO", false);
}

bool QuicktimeUtil::isVestaTiko() const { return cameraModelMatches("KOVA VESTA TIKO", false); }

bool QuicktimeUtil::isZqjModel() const { return cameraModelMatches("ZQJ", true); }

// Searches for parts of the name, so a model "KOVA KORIN 2" counts here while the exact test in
// isKorinOrVestaTiko rejects it.
bool QuicktimeUtil::isRecentCameraModel() const {
  for (const char* part : {"KORIN", "TIKO", "ZQJ", "JZ"})
    if (cameraModelMatches(part, true)) return true;
  return false;
}

int64_t QuicktimeUtil::getFileSize() {
  if (fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(file);
  // A failed ftello gives 0, since -1 cast to unsigned by the callers would look like an enormous
  // file.
  return end < 0 ? 0 : end;
}

int QuicktimeUtil::seek(int64_t offset, int origin) { return fseeko(file, static_cast<off_t>(offset), origin); }

int64_t QuicktimeUtil::tell() { return ftello(file); }

size_t QuicktimeUtil::read(void* buffer, size_t size, size_t count) { return std::fread(buffer, size, count, file); }

size_t QuicktimeUtil::write(const void* buffer, size_t size, size_t count) {
  return std::fwrite(buffer, size, count, file);
}

// Connects the parser's messages at the first call made with verbose set, so verbose may be set
// after construction. The forwarding flag prevents a second connection, which would report each
// message twice. The owner is looked up when a message arrives, so a later setOwner takes effect.
MoovParser& QuicktimeUtil::forwardedParser() {
  if (verbose && !forwarding) {
    parser->messageSignal.connect([this](unsigned level, const std::string& text) {
      report(static_cast<int>(level), text);
    });
    forwarding = true;
  }
  return *parser;
}

int64_t QuicktimeUtil::getFrameCount() {
  uint64_t frames = 0;
  if (!forwardedParser().getVideoFrameCount(frames)) return -1;
  return static_cast<int64_t>(frames);
}

bool QuicktimeUtil::getImageDimensions(uint32_t& width, uint32_t& height) {
  return forwardedParser().getVideoDimensions(width, height);
}

bool QuicktimeUtil::getFieldInfo(unsigned char fields[2]) { return forwardedParser().readFieldInfo(fields); }

bool QuicktimeUtil::getCompressorName(std::pair<std::string, std::string>& codec) {
  return forwardedParser().getVideoCodecInfo(codec);
}

bool QuicktimeUtil::buildFrameIndex(FrameIndex& index) { return forwardedParser().getFrameOffsets(index); }
