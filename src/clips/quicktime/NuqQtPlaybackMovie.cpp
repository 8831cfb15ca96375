#include "clips/quicktime/NuqQtPlaybackMovie.h"

#include "base/vesta/BasicLogger.h"
#include "base/vesta/ErrorValue.h"
#include "base/vesta/Logging.h"
#include "clips/qtmeta/BigEndian.h"
#include "clips/quicktime/NuqAtom.h"
#include "clips/quicktime/NuqQtReaderThread.h"
#include "clips/quicktime/NuqTimecodeText.h"
#include "luts/DeleteByteArray.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace Nuq {

using namespace VestaLogging;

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
  vestaLogInfo("%s", text);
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

// The per-entry table listings are formatted only when someone reads them.
bool listingEntries() { return getLogger()->isLevelEnabled(Debug2); }

struct ViewDeleter {
  void operator()(t_atom* view) const { deleteAtomView(view); }
};
using AtomView = std::unique_ptr<t_atom, ViewDeleter>;

const unsigned char* atomStart(const t_atom& view) { return view.payload - (view.largeSize != 0 ? 16 : 8); }
const unsigned char* atomEnd(const t_atom& view) { return atomStart(view) + atomTotalSize(view); }

// A view of the first child of that type, null when there is none.
AtomView childView(const t_atom& parent, uint32_t type) {
  const unsigned char* child = nullptr;
  try {
    child = findChildAtom(parent, type);
  } catch (const VestaLib::ErrorValue&) {
    return nullptr;
  }
  return AtomView(makeAtomView(child, atomEnd(parent), type));
}

// The view of the stbl below [trak, mdia, minf, stbl]; throws when absent.
AtomView sampleTable(const t_atom& trak) {
  static constexpr uint32_t kPath[] = {fourCC("trak"), fourCC("mdia"), fourCC("minf"), fourCC("stbl"), 0};
  const unsigned char* stbl = findAtomPath(atomStart(trak), atomEnd(trak), kPath);
  return AtomView(makeAtomView(stbl, atomEnd(trak), fourCC("stbl")));
}

// The low byte of the track id of the trak's first child, the tkhd.
int trackIdByte(const t_atom& trak) { return trak.payload[23]; }

// Reads the 64-bit chunk offsets of a co64 view into offsets.
int readChunkOffsets(const t_atom& co64, std::vector<uint64_t>& offsets, const char* countMessage) {
  const uint64_t total = atomTotalSize(co64);
  if (total < 16) {
    logFailure("invalid stco entrys: size %d, entrys %d", static_cast<int>(total), 0);
    return -1;
  }
  const uint32_t entries = readBigEndian32(co64.payload + 4);
  vestaLogDebug1(countMessage, static_cast<int>(entries));
  if (total < 16 + 8ull * entries) {
    logFailure("invalid stco entrys: size %d, entrys %d", static_cast<int>(total), static_cast<int>(entries));
    return -1;
  }
  offsets.clear();
  offsets.reserve(entries);
  const bool listing = listingEntries();
  for (uint32_t i = 0; i < entries; ++i) {
    offsets.push_back(readBigEndian64(co64.payload + 8 + 8ull * i));
    if (listing)
      vestaLogDebug2("chunk offset %i %llu", static_cast<int>(i), static_cast<unsigned long long>(offsets.back()));
  }
  return 0;
}

}  // namespace

NuqQtPlaybackMovie::NuqQtPlaybackMovie() { reset(); }

NuqQtPlaybackMovie::NuqQtPlaybackMovie(const std::string& path) : path(path) {
  reset();
  if (load(path) != 0) logFailure("could not load file %s", path.c_str());
}

NuqQtPlaybackMovie::~NuqQtPlaybackMovie() {
  readerThread.reset();
  closeFile();
}

int NuqQtPlaybackMovie::fail(int32_t code) {
  if (!errorFlag.exchange(true)) errorCode = code;
  return -1;
}

uint32_t NuqQtPlaybackMovie::load(const std::string& newPath) {
  LoadReasonScope scope(failureReason);
  vestaLogInfo("Opening File %s", newPath.c_str());
  closeFile();
  path = newPath;
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    logFailure("Unable to open file %s (%s)", path.c_str(), std::strerror(errno));
    return static_cast<uint32_t>(fail(kErrorOpen));
  }
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end <= 0) {
    if (end < 0)
      logFailure("Unable to seek file %s", path.c_str());
    else
      logFailure("No File Size %s", path.c_str());
    closeFile();
    return static_cast<uint32_t>(fail(kErrorSize));
  }
  info.fileSize = static_cast<uint64_t>(end);
  if (checkHeader() != 0) {
    logFailure("Unable to read Header %s", path.c_str());
    closeFile();
    return static_cast<uint32_t>(fail(kErrorFile));
  }
  if (readMoov() != 0) {
    logFailure("Unable to read MoovBlock %s", path.c_str());
    closeFile();
    return static_cast<uint32_t>(fail(kErrorMoov));
  }
  setupSound();
  return 0;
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
  const auto divisor =
      static_cast<uint32_t>(static_cast<double>(rate.denominator) * 288000 / rate.numerator) - 1;
  uint32_t chunk = soundChunkSizes[0];
  if (soundChunkSizes.size() >= 2 && soundChunkSizes[0] < soundChunkSizes[1]) chunk = soundChunkSizes[1];
  audioFramesPerChunk = chunk / divisor;
  vestaLogInfo("SoundSamples in Chunk %d", static_cast<int>(audioFramesPerChunk));
  if (info.rateCode == 3) audioCadence = 5;
}

int NuqQtPlaybackMovie::checkHeader() {
  unsigned char window[28];
  const size_t headerBytes = static_cast<size_t>(std::min<uint64_t>(info.fileSize, 12));
  if (headerBytes < 12 || readAt(fd, 0, window, 12) != 0) return fail(kErrorFile);
  if (readBigEndian32(window + 4) != fourCC("ftyp")) {
    logFailure("ftyp not found (0x%x)", readBigEndian32(window + 4));
    return fail(kErrorFile);
  }
  if (readBigEndian32(window + 8) != fourCC("qt  ")) {
    logFailure("ftyp qt not found (0x%x)", readBigEndian32(window + 8));
    return fail(kErrorFile);
  }
  const int64_t mdat = findTopLevelAtom(fd, fourCC("mdat"), nullptr);
  if (mdat < 0) return fail(kErrorFile);
  // The camera's mdat begins with its 16-byte header and three timecode words.
  if (info.fileSize - static_cast<uint64_t>(mdat) < sizeof window ||
      readAt(fd, static_cast<uint64_t>(mdat), window, sizeof window) != 0)
    return fail(kErrorFile);
  info.sourceIn = info.sourceOut = readBigEndian32(window + 16);
  info.aux1In = info.aux1Out = readBigEndian32(window + 20);
  info.aux2In = info.aux2Out = readBigEndian32(window + 24);
  return 0;
}

int NuqQtPlaybackMovie::readMoov() {
  uint64_t size = 0;
  const int64_t at = findTopLevelAtom(fd, fourCC("moov"), &size);
  if (at < 0) return -1;
  if (size > kMaxMoovSize) {
    logFailure("Moov too big %d", static_cast<int>(std::min<uint64_t>(size, INT32_MAX)));
    return fail(kErrorMoov);
  }
  if (size > info.fileSize - static_cast<uint64_t>(at)) {
    logFailure("Unable to read file");
    return fail(kErrorMoov);
  }
  unsigned char* moov = new (std::nothrow) unsigned char[size];
  if (moov == nullptr) {
    logFailure("malloc error");
    return fail(kErrorMemory);
  }
  int result = 0;
  if (readAt(fd, static_cast<uint64_t>(at), moov, size) != 0) {
    result = fail(kErrorMoov);
  } else if (readTracks(moov, size) != 0) {
    logFailure("Unable to read Moov Atoms");
    result = fail(kErrorMoov);
  }
  deleteByteArray(&moov);
  return result;
}

int NuqQtPlaybackMovie::readTracks(const unsigned char* moov, uint64_t size) {
  const unsigned char* limit = moov + size;
  static constexpr uint32_t kTrakPath[] = {fourCC("moov"), fourCC("trak"), 0};
  const unsigned char* first = nullptr;
  try {
    first = findAtomPath(moov, limit, kTrakPath);
  } catch (const VestaLib::ErrorValue&) {
    logFailure("no trak");
    return -1;
  }
  AtomView video(makeAtomView(first, limit, fourCC("trak")));
  if (!video) {
    logFailure("no Video trak");
    return -1;
  }
  if (readVideoTrack(video.get()) != 0) {
    logFailure("error reading Video trak");
    return -1;
  }
  AtomView second(makeAtomView(atomEnd(*video), limit, fourCC("trak")));
  if (!second) {
    logFailure("no 2nd trak");
    return -1;
  }
  // The track id is read at payload byte 23.
  if (atomPayloadSize(*second) <= 23) {
    logFailure("Audio/TC trak corrupt");
    return -1;
  }
  AtomView timecode;
  const int id = trackIdByte(*second);
  if (id == 2) {
    vestaLogInfo("Container with Audio");
    info.soundFlag = 2;
    if (readSoundTrack(second.get()) != 0) {
      logFailure("error reading sound trak");
      return -1;
    }
    timecode.reset(makeAtomView(atomEnd(*second), limit, fourCC("trak")));
  } else if (id == 3) {
    vestaLogInfo("Container without Audio");
    info.soundFlag = 0;
    timecode = std::move(second);
  } else {
    logFailure("invalid audio/tc1 trak id %d", id);
    return -1;
  }
  if (!timecode) {
    logFailure("invalid timecode trak");
    return -1;
  }
  if (readTimecodeTrack(timecode.get()) != 0) {
    logFailure("TC trak corrupt");
    return -1;
  }
  return 0;
}

int NuqQtPlaybackMovie::readVideoTrack(const t_atom* trak) {
  if (trak == nullptr) {
    logFailure("NULL Pointer!!");
    return -1;
  }
  if (atomTotalSize(*trak) <= 636) {
    logFailure("Video trak corrupt");
    return -1;
  }
  try {
    static constexpr uint32_t kTkhdPath[] = {fourCC("trak"), fourCC("tkhd"), 0};
    const unsigned char* tkhd = findAtomPath(atomStart(*trak), atomEnd(*trak), kTkhdPath);
    if (atomSize(tkhd, atomEnd(*trak)) < 24) throw VestaLib::ErrorValue("Invalid atom size: %d", 0);
    if (tkhd[23] != 1) {
      logFailure("invalid video trak id %d", tkhd[23]);
      return -1;
    }
    AtomView stbl = sampleTable(*trak);
    if (!stbl) throw VestaLib::ErrorValue("atom %s not found", "stbl");

    // Width and height lie at payload bytes 40 to 43.
    AtomView stsd = childView(*stbl, fourCC("stsd"));
    if (!stsd) {
      logFailure("no stsd data");
      return -1;
    }
    if (atomTotalSize(*stsd) < 52) {
      logFailure("invalid stsd data. Size %d", static_cast<int>(atomTotalSize(*stsd)));
      return -1;
    }
    info.width = readBigEndian16(stsd->payload + 40);
    info.height = readBigEndian16(stsd->payload + 42);
    vestaLogDebug1("_video_stsd width: %i height: %i", static_cast<int>(info.width), static_cast<int>(info.height));
    std::memcpy(info.codec, stsd->payload + 12, 4);
    info.codec[4] = 0;
    info.dnxhd = std::memcmp(info.codec, "AVdn", 4) == 0 ? 1 : 0;

    AtomView stts = childView(*stbl, fourCC("stts"));
    if (!stts) {
      logFailure("no stts data!");
      return -1;
    }
    if (atomTotalSize(*stts) < 20) {
      logFailure("invalid stts data");
      return -1;
    }
    info.frameCount = readBigEndian32(stts->payload + 8);
    info.sourceOut += info.frameCount;
    info.aux1Out += info.frameCount;
    info.aux2Out += info.frameCount;

    AtomView stsc = childView(*stbl, fourCC("stsc"));
    if (!stsc) {
      logFailure("no stsc data!");
      return -1;
    }
    if (atomTotalSize(*stsc) < 20) {
      logFailure("invalid stsc data");
      return -1;
    }
    if (readBigEndian32(stsc->payload + 4) == 0) {
      vestaLogInfo("empty Quicktime Container");
      info.frameCount = 0;
      return 0;
    }
    // The first entry must be whole, and a chunk must hold at least one frame.
    if (atomTotalSize(*stsc) < 28 || readBigEndian32(stsc->payload + 12) == 0) {
      logFailure("invalid stsc data");
      return -1;
    }
    samplesPerChunk = readBigEndian32(stsc->payload + 12);
    vestaLogDebug1("defaultNumberOfSamplesInChunk: %i", static_cast<int>(samplesPerChunk));

    AtomView stsz = childView(*stbl, fourCC("stsz"));
    if (!stsz) {
      logFailure("no stsz data!");
      return -1;
    }
    if (atomTotalSize(*stsz) < 20) {
      logFailure("_video_stsz corrupt");
      return -1;
    }
    const uint32_t entries = readBigEndian32(stsz->payload + 8);
    vestaLogDebug1("_tca1_stsz sampleSize: %i", static_cast<int>(readBigEndian32(stsz->payload + 4)));
    vestaLogDebug1("_tca1_stsz numberOfEntries: %i", static_cast<int>(entries));
    if (entries == 0) {
      logFailure("no stsz entrys");
      return -1;
    }
    if (atomTotalSize(*stsz) < 20 + 4ull * entries) {
      logFailure("invalid stsz entrys: size %d, entrys %d", static_cast<int>(atomTotalSize(*stsz)),
                    static_cast<int>(entries));
      return -1;
    }
    frameSizes.clear();
    frameSizes.reserve(entries);
    const bool listing = listingEntries();
    for (uint32_t i = 0; i < entries; ++i) {
      frameSizes.push_back(readBigEndian32(stsz->payload + 12 + 4ull * i));
      if (listing) vestaLogDebug2("sample size %i %u", static_cast<int>(i), frameSizes.back());
    }

    AtomView co64 = childView(*stbl, fourCC("co64"));
    if (!co64) {
      logFailure("no co64 data!");
      return -1;
    }
    return readChunkOffsets(*co64, chunkOffsets, "_video_stco numberOfEntries: %i");
  } catch (const VestaLib::ErrorValue& error) {
    logFailure("%s", error.getMessage().c_str());
    return -1;
  }
}

int NuqQtPlaybackMovie::readSoundTrack(const t_atom* trak) {
  if (trak == nullptr) {
    logFailure("NULL Pointer!!");
    return -1;
  }
  if (atomTotalSize(*trak) <= 488) {
    logFailure("Sound trak corrupt");
    return -1;
  }
  if (trackIdByte(*trak) != 2) {
    logFailure("invalid sound trak id %d", trackIdByte(*trak));
    return -1;
  }
  try {
    AtomView stbl = sampleTable(*trak);
    if (!stbl) throw VestaLib::ErrorValue("atom %s not found", "stbl");
    if (!childView(*stbl, fourCC("stts"))) {
      logFailure("no stts data");
      return -1;
    }
    AtomView stsc = childView(*stbl, fourCC("stsc"));
    if (!stsc) {
      logFailure("no stsc data");
      return -1;
    }
    if (atomTotalSize(*stsc) < 20) {
      logFailure("invalid stsc data");
      return -1;
    }
    const uint32_t count = readBigEndian32(stsc->payload + 4);
    vestaLogDebug1("_sound_stsc numberOfEntries: %i", static_cast<int>(count));
    if (count == 0) {
      logFailure("no _sound_stsc entrys");
      return -1;
    }
    if (atomTotalSize(*stsc) < 16 + 12ull * count) {
      logFailure("invalid _sound_stsc entrys: size %d, entrys %d", static_cast<int>(atomTotalSize(*stsc)),
                    static_cast<int>(count));
      return -1;
    }
    // Every chunk needs an 8-byte offset in the moov: more chunks than that
    // would fit cannot be real.
    const uint64_t maxChunks = (atomEnd(*trak) - atomStart(*trak)) / 8;
    soundChunkSizes.clear();
    const unsigned char* entry = stsc->payload + 8;
    for (uint32_t j = 0; j + 1 < count; ++j, entry += 12) {
      const uint32_t first = readBigEndian32(entry);
      const uint32_t next = readBigEndian32(entry + 12);
      for (uint64_t c = first; c < next; ++c) {
        if (soundChunkSizes.size() >= maxChunks) {
          logFailure("invalid _sound_stsc entrys: size %d, entrys %d", static_cast<int>(atomTotalSize(*stsc)),
                        static_cast<int>(count));
          return -1;
        }
        soundChunkSizes.push_back(readBigEndian32(entry + 4) * 6);
      }
    }
    soundChunkSizes.push_back(readBigEndian32(entry + 4) * 6);
    vestaLogDebug1("Total sound chunks %d", static_cast<int>(soundChunkSizes.size()));

    AtomView stsz = childView(*stbl, fourCC("stsz"));
    if (!stsz) {
      logFailure("no stsz data");
      return -1;
    }
    if (atomTotalSize(*stsz) < 20) {
      logFailure("_audio_stsz corrupt");
      return -1;
    }
    vestaLogDebug1("audio track with %d samples", static_cast<int>(readBigEndian32(stsz->payload + 8)));
    AtomView co64 = childView(*stbl, fourCC("co64"));
    if (!co64) {
      logFailure("no stco data");
      return -1;
    }
    return readChunkOffsets(*co64, soundChunkOffsets, "_sound_stco numberOfEntries: %i");
  } catch (const VestaLib::ErrorValue& error) {
    logFailure("%s", error.getMessage().c_str());
    return -1;
  }
}

int NuqQtPlaybackMovie::readTimecodeTrack(const t_atom* trak) {
  if (trak == nullptr) {
    logFailure("NULL Pointer!!");
    return -1;
  }
  if (atomPayloadSize(*trak) <= 23) {
    logFailure("TC trak corrupt");
    return -1;
  }
  if (trackIdByte(*trak) != 3) {
    logFailure("invalid tc1 trak id %d", trackIdByte(*trak));
    return -1;
  }
  try {
    AtomView stbl = sampleTable(*trak);
    if (!stbl) throw VestaLib::ErrorValue("atom %s not found", "stbl");
    AtomView stsd = childView(*stbl, fourCC("stsd"));
    if (!stsd) {
      logFailure("no _tca1_stsd data");
      return -1;
    }
    // The frame count byte lies at payload byte 40.
    if (atomTotalSize(*stsd) < 49) {
      logFailure("_tca1_stsd corrupt");
      return -1;
    }
    const uint32_t timeScale = readBigEndian32(stsd->payload + 32);
    const uint32_t frameDuration = readBigEndian32(stsd->payload + 36);
    info.timecodeFps = stsd->payload[40];
    info.rateCode = rateCodeFromTimeScale(timeScale, frameDuration);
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
  } catch (const VestaLib::ErrorValue& error) {
    logFailure("%s", error.getMessage().c_str());
    return -1;
  }
}

uint32_t NuqQtPlaybackMovie::getFrameSize(uint32_t n) {
  if (n < frameSizes.size()) return frameSizes[n];
  logFailure("Frame index out of bounds %i", static_cast<int>(n));
  return 0;
}

uint64_t NuqQtPlaybackMovie::getFrameOffset(uint32_t n) {
  if (n >= frameSizes.size() || samplesPerChunk == 0 || n / samplesPerChunk >= chunkOffsets.size()) {
    logFailure("Frame index out of bounds %i", static_cast<int>(n));
    return 0;
  }
  const uint32_t k = n % samplesPerChunk;
  uint64_t offset = chunkOffsets[n / samplesPerChunk];
  for (uint32_t i = n - k; i < n; ++i) offset += frameSizes[i];
  return offset;
}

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

int NuqQtPlaybackMovie::openFile() {
  closeFile();
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    logFailure("Unable to open file %s", path.c_str());
    return fail(kErrorOpen);
  }
  return 0;
}

void NuqQtPlaybackMovie::closeFile() {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace Nuq
