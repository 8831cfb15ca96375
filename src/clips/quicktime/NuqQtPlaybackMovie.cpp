/*
 * Loads a QuickTime movie and answers for its frames. load() opens the file, measures it, checks
 * its first bytes, hands it to the metadata reader and copies the track tables into members. The
 * order matters: the video track sets the frame count that the timecode track adds to its start
 * values, and the timecode track sets the rate code that the sound figures come from. A failure
 * leaves a text through logFailure() and a code through fail(). Frames are later read by offset
 * from the same descriptor.
 */
#include "clips/quicktime/NuqQtPlaybackMovie.h"

#include "base/CaughtFailureMessage.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "clips/qtmeta/BigEndian.h"
#include "clips/qtmeta/MoovParser.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "clips/quicktime/NuqAtom.h"
#include "clips/quicktime/NuqQtReaderThread.h"
#include "clips/quicktime/NuqTimecodeText.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Nuq {

namespace {

// The reason of the first failure of the load running on this thread: a
// refused movie says why, not only that it was refused.
thread_local std::string* loadReason = nullptr;

[[gnu::format(printf, 1, 2)]] void logFailure(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The reason reaches the user with the refusal; on the console it would
  // only repeat it.
  logMessage("%s", text);
  // Failures are logged from the innermost call outwards, so the precise cause is kept: "ftyp not
  // found" stays as the reason and the later "Unable to read Header" is only logged.
  if (loadReason && loadReason->empty()) *loadReason = text;
}

// Points loadReason at one load's reason while it runs.
class LoadReasonScope {
 public:
  explicit LoadReasonScope(std::string& reason) : previous(loadReason) {
    reason.clear();
    loadReason = &reason;
  }
  ~LoadReasonScope() { loadReason = previous; }
  LoadReasonScope(const LoadReasonScope&) = delete;
  LoadReasonScope& operator=(const LoadReasonScope&) = delete;

 private:
  std::string* previous;
};

}  // namespace

NuqQtPlaybackMovie::NuqQtPlaybackMovie() { reset(); }

NuqQtPlaybackMovie::NuqQtPlaybackMovie(const std::string& path) : path(path) {
  reset();
  if (load(path) != 0) logFailure("could not load file %s", path.c_str());
}

// The reader thread goes first because it takes the descriptor from this movie, and closeFile()
// gives that up.
NuqQtPlaybackMovie::~NuqQtPlaybackMovie() {
  readerThread.reset();
  closeFile();
}

// The exchange lets a single caller store its code, so later failures can't replace the first. The
// flag stays set until reset(), and until then samplePreconditions() refuses samples.
int NuqQtPlaybackMovie::fail(int32_t code) {
  if (!errorFlag.exchange(true)) errorCode = code;
  return -1;
}

uint32_t NuqQtPlaybackMovie::load(const std::string& newPath) {
  LoadReasonScope scope(failureReason);
  logMessage("Opening File %s", newPath.c_str());
  closeFile();
  path = newPath;
  // The movie is opened once: the metadata reader keeps the file, and frames
  // are read from its descriptor.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), std::fclose);
  if (!file) {
    logFailure("Unable to open file %s (%s)", path.c_str(), std::strerror(errno));
    return static_cast<uint32_t>(fail(kErrorOpen));
  }
  // Borrowed from the FILE, whose closing ends it too; the early returns below therefore set fd
  // back to -1.
  fd = fileno(file.get());
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end <= 0) {
    if (end < 0)
      logFailure("Unable to seek file %s", path.c_str());
    else
      logFailure("No File Size %s", path.c_str());
    fd = -1;
    return static_cast<uint32_t>(fail(kErrorSize));
  }
  // checkHeader() and readTimecodeTrack() test their reads against this size, so it is set before
  // both.
  info.fileSize = static_cast<uint64_t>(end);
  if (checkHeader() != 0) {
    logFailure("Unable to read Header %s", path.c_str());
    fd = -1;
    return static_cast<uint32_t>(fail(kErrorFile));
  }
  try {
    // release() ends the local ownership; from here fd is good for as long as source holds the
    // file.
    source = std::make_unique<QuicktimeUtil>(file.release(), path, nullptr);
  } catch (...) {
    logFailure("Unable to read MoovBlock %s (%s)", path.c_str(), caughtFailureMessage().c_str());
    fd = -1;
    return static_cast<uint32_t>(fail(kErrorMoov));
  }
  if (readTracks() != 0) {
    logFailure("Unable to read MoovBlock %s", path.c_str());
    closeFile();
    return static_cast<uint32_t>(fail(kErrorMoov));
  }
  setupSound();
  return 0;
}

// The reference is good until the next load() or closeFile(), which destroy the reader.
QuicktimeUtil& NuqQtPlaybackMovie::metadataReader() {
  if (!source) throw ErrorValue("No movie is loaded");
  return *source;
}

void NuqQtPlaybackMovie::setupSound() {
  NuqRate rate{};
  if (!rateFromCode(info.rateCode, rate)) {
    logFailure("Unknown Frame Rate using std");
    rate = NuqRate{24000, 24, 1, 24};
  }
  audioCadence = 1;
  audioBytesPerFrame = 0;
  audioFramesPerChunk = 0;
  if (info.soundFlag == 2 && soundChunkSizes.empty()) {
    logFailure("qt with sound, but no SoundChunks found");
    info.soundFlag = 0;
  }
  if (info.soundFlag != 2) return;
  // 48000 sample frames a second of 6 bytes each.
  const double framesPerSecond = static_cast<double>(rate.numerator) / rate.denominator;
  audioBytesPerFrame = static_cast<uint32_t>(288000 / framesPerSecond);
  // One byte less than a frame lets a slightly short chunk keep its count: at 24 frames a second a
  // frame has 12000 bytes, and 143990 / 11999 still gives 12 where 143990 / 12000 would give 11.
  const auto divisor =
      static_cast<uint32_t>(static_cast<double>(rate.denominator) * 288000 / rate.numerator) - 1;
  uint32_t chunk = soundChunkSizes[0];
  // The larger of the first two counts, so a short first chunk does not lower the frames per
  // chunk.
  if (soundChunkSizes.size() >= 2 && soundChunkSizes[0] < soundChunkSizes[1]) chunk = soundChunkSizes[1];
  audioFramesPerChunk = chunk / divisor;
  logMessage("SoundSamples in Chunk %d", static_cast<int>(audioFramesPerChunk));
  // Matches cadenceBytes(): four frames of 9612 bytes and one of 9600 make 48048, an average of
  // 9609.6 that no single whole size could keep.
  if (info.rateCode == 3) audioCadence = 5;
}

// The file must start with the ftyp atom: bytes 4 to 7 hold its type and 8 to 11 the brand. The
// size in bytes 0 to 3 is not looked at.
int NuqQtPlaybackMovie::checkHeader() {
  unsigned char window[12];
  if (info.fileSize < sizeof window || readAt(fd, 0, window, sizeof window) != 0) return fail(kErrorFile);
  if (readBigEndian32(window + 4) != fourCC("ftyp")) {
    logFailure("ftyp not found (0x%x)", readBigEndian32(window + 4));
    return fail(kErrorFile);
  }
  if (readBigEndian32(window + 8) != fourCC("qt  ")) {
    logFailure("ftyp qt not found (0x%x)", readBigEndian32(window + 8));
    return fail(kErrorFile);
  }
  return 0;
}

int NuqQtPlaybackMovie::readTracks() {
  MoovParser& parser = source->getMoovParser();
  std::string reason;
  QtVideoTrack video;
  if (!parser.readVideoTrack(video, reason) || readVideoTrack(video) != 0) {
    logFailure("%s", reason.empty() ? "error reading Video trak" : reason.c_str());
    return -1;
  }
  info.soundFlag = parser.hasSoundTrack() ? 2 : 0;
  logMessage(info.soundFlag == 2 ? "Container with Audio" : "Container without Audio");
  QtSoundTrack sound;
  if (info.soundFlag == 2 && !parser.readSoundTrack(sound, reason)) {
    logFailure("%s", reason.c_str());
    return -1;
  }
  // Without a sound track these are empty, which also drops the tables of a movie loaded before.
  soundChunkOffsets = std::move(sound.chunkOffsets);
  soundChunkSizes = std::move(sound.chunkSizes);
  logDebug("Total sound chunks %d", static_cast<int>(soundChunkSizes.size()));
  QtTimecodeTrack timecode;
  if (!parser.readTimecodeTrack(timecode, reason) || readTimecodeTrack(timecode) != 0) {
    logFailure("%s", reason.empty() ? "TC trak corrupt" : reason.c_str());
    return -1;
  }
  return 0;
}

int NuqQtPlaybackMovie::readVideoTrack(QtVideoTrack& video) {
  if (video.frameOffsets.size() > UINT32_MAX) return -1;
  info.width = video.width;
  info.height = video.height;
  info.matrixCoefficients = video.matrixCoefficients;
  logDebug("_video_stsd width: %i height: %i", static_cast<int>(info.width), static_cast<int>(info.height));
  std::memcpy(info.codec, video.codec.data(), std::min<size_t>(video.codec.size(), 4));
  info.codec[4] = 0;
  info.dnxhd = std::memcmp(info.codec, "AVdn", 4) == 0 ? 1 : 0;
  info.frameCount = static_cast<uint32_t>(video.frameOffsets.size());
  if (info.frameCount == 0) logMessage("empty Quicktime Container");
  frameSizes = std::move(video.frameSizes);
  frameOffsets = std::move(video.frameOffsets);
  return 0;
}

// The camera writes its three start timecodes one after another: the
// auxiliary ones follow the source timecode's sample, where the file has them.
int NuqQtPlaybackMovie::readTimecodeTrack(const QtTimecodeTrack& timecode) {
  // Zeroed because the file may end after the first timecode: with only 4 bytes left, both
  // auxiliary start values become 0.
  unsigned char words[12] = {};
  // The offset is compared first, so the unsigned subtraction cannot wrap.
  if (timecode.sampleOffset >= info.fileSize || info.fileSize - timecode.sampleOffset < 4 ||
      readAt(fd, timecode.sampleOffset, words, std::min<uint64_t>(sizeof words, info.fileSize - timecode.sampleOffset)) !=
          0) {
    logFailure("the timecode sample lies outside the file");
    return -1;
  }
  info.sourceIn = readBigEndian32(words);
  info.aux1In = readBigEndian32(words + 4);
  info.aux2In = readBigEndian32(words + 8);
  // The out values name the frame after the last: 86400 plus 240 frames gives 86640, while the
  // last frame is 86639.
  info.sourceOut = info.sourceIn + info.frameCount;
  info.aux1Out = info.aux1In + info.frameCount;
  info.aux2Out = info.aux2In + info.frameCount;
  info.timecodeFps = timecode.framesPerSecond;
  info.rateCode = rateCodeFromTimeScale(timecode.timeScale, timecode.frameDuration);
  NuqRate rate{};
  if (!rateFromCode(info.rateCode, rate)) {
    logFailure("Unknown Frame Rate using std");
    info.timecodeFps = 24;
    info.rateCode = 1;
    rateFromCode(1, rate);
  }
  info.frameRate1000 = rate.frameRate1000;
  info.durationSeconds = info.timecodeFps != 0 ? info.frameCount / info.timecodeFps : 0;
  return 0;
}

uint32_t NuqQtPlaybackMovie::getFrameSize(uint32_t n) {
  if (n < frameSizes.size()) return frameSizes[n];
  logFailure("Frame index out of bounds %i", static_cast<int>(n));
  return 0;
}

// 0 stands for failure; no frame can start there, since checkHeader() found the ftyp atom at that
// place.
uint64_t NuqQtPlaybackMovie::getFrameOffset(uint32_t n) {
  if (n < frameOffsets.size()) return frameOffsets[n];
  logFailure("Frame index out of bounds %i", static_cast<int>(n));
  return 0;
}

// destination must hold getFrameSize(n) bytes. Returns -1 for a frame without an offset and -3
// when no file is open or the read fails; neither sets the error flag.
int NuqQtPlaybackMovie::readFrame(uint32_t n, void* destination) {
  const uint64_t offset = getFrameOffset(n);
  if (offset == 0) return -1;
  if (fd < 0 || readAt(fd, offset, destination, getFrameSize(n)) != 0) return -3;
  return 0;
}

std::string NuqQtPlaybackMovie::sourceTimecodeInText() const { return timecodeText(info.sourceIn, info.rateCode); }
std::string NuqQtPlaybackMovie::aux1TimecodeInText() const { return timecodeText(info.aux1In, info.rateCode); }
std::string NuqQtPlaybackMovie::aux2TimecodeInText() const { return timecodeText(info.aux2In, info.rateCode); }
std::string NuqQtPlaybackMovie::sourceTimecodeOutText() const { return timecodeText(info.sourceOut, info.rateCode); }
std::string NuqQtPlaybackMovie::aux1TimecodeOutText() const { return timecodeText(info.aux1Out, info.rateCode); }
std::string NuqQtPlaybackMovie::aux2TimecodeOutText() const { return timecodeText(info.aux2Out, info.rateCode); }

// fd goes with source, so a later readFrame() returns -3 instead of reading from a number the
// system may have reused. info and the frame tables stay.
void NuqQtPlaybackMovie::closeFile() {
  source.reset();
  fd = -1;
}

}  // namespace Nuq
