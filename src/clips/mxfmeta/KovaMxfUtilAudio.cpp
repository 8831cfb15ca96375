// Sound export: one mono WAV file per selected channel, the samples copied
// unchanged out of the clip's content packages.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/SafeFileWriter.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/mxfmeta/KovaMxfWavHeader.h"
#include "metadata/MetaDataInterface.h"

namespace {

constexpr uint64_t kCopyBufferSize = 1048576;
constexpr size_t kMaxFileName = 255;

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

// A failed system call, with errno as it stands.
ErrorValue systemFailure(const char* what) {
  const int code = errno;
  return ErrorValue("%s (%d/%s)", what, code, std::strerror(code));
}

// Logs why a channel could not be written; the caller's failure code.
int32_t channelFailed(const ErrorValue& error) {
  logError("%s", error.message.c_str());
  return -1;
}

// Writes all of size bytes at the output's position.
ErrorValue writeAll(int output, const uint8_t* data, uint64_t size, const char* failed, const char* failed2) {
  while (size > 0) {
    const ssize_t wrote = ::write(output, data, size);
    if (wrote < 0) return systemFailure(failed);
    if (wrote == 0) {
      if (errno == EINTR) continue;
      return systemFailure(failed2);
    }
    data += wrote;
    size -= uint64_t(wrote);
  }
  return ErrorValue();
}

ErrorValue writeHeader(int output, const uint8_t* header, uint32_t size) {
  return writeAll(output, header, size, "header write failed", "header write failed");
}

// Copies count bytes from the input's position to the output's.
ErrorValue copyRange(std::vector<uint8_t>& buffer, int input, int output, uint64_t count) {
  while (count > 0) {
    errno = 0;
    const ssize_t got = ::read(input, buffer.data(), std::min<uint64_t>(buffer.size(), count));
    if (got < 0) return systemFailure("read failed");
    if (got == 0) {
      if (errno == EINTR) continue;
      return systemFailure("read failed 2");
    }
    const ErrorValue written = writeAll(output, buffer.data(), uint64_t(got), "write failed", "write failed 2");
    if (written.isError) return written;
    count -= uint64_t(got);
  }
  return ErrorValue();
}

}  // namespace

int32_t KovaMxfUtil::writeChannel(const std::string& basePath, uint32_t channel, uint64_t lastFrame) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%02lu.wav", static_cast<unsigned long>(channel));
  const std::string name = basePath + suffix;
  // The system refuses a longer file name; the folders before it may be as
  // long as they are.
  const size_t slash = name.rfind('/');
  if (name.size() - (slash == std::string::npos ? 0 : slash + 1) > kMaxFileName)
    return channelFailed(ErrorValue("wav file name too long for %s", basePath.c_str()));
  // The file is complete or not there: a failed copy leaves an earlier file
  // of that name as it was.
  SafeFileWriter writer(name, SafeFileWriter::Links::Replace);
  const ErrorValue opened = writer.open();
  if (opened.isError)
    return channelFailed(ErrorValue("could not open .wav file for writing: %s", opened.message.c_str()));
  // Written through the descriptor alone, so the stream's buffer stays empty.
  const int output = fileno(writer.file());
  uint8_t* raw = nullptr;
  uint32_t headerSize = 0;
  const int32_t built = kovamxf_audio_build_wav_header(&raw, &headerSize, handle);
  std::unique_ptr<uint8_t, FreeDeleter> header(raw);
  if (built < 0) return -1;
  ErrorValue written = writeHeader(output, header.get(), headerSize);
  if (written.isError) return channelFailed(written);
  std::vector<uint8_t> buffer(kCopyBufferSize);
  uint64_t total = 0;
  for (uint64_t frame = 0; frame <= lastFrame; ++frame) {
    uint64_t offset = 0, size = 0;
    if (kovamxf_get_audio_frame_span(handle, frame, channel, &offset, &size) != 0) return -1;
    if (::lseek(fd, off_t(offset), SEEK_SET) < 0) return -1;
    written = copyRange(buffer, fd, output, size);
    if (written.isError) return channelFailed(written);
    total += size;
  }
  const uint32_t blockAlign = uint32_t(header.get()[32]) | uint32_t(header.get()[33]) << 8;
  if (kovamxf_audio_update_wav_sample_count(header.get(), headerSize, total / blockAlign) < 0) return -1;
  if (::lseek(output, 0, SEEK_SET) < 0) return -1;
  written = writeHeader(output, header.get(), headerSize);
  if (written.isError) return channelFailed(written);
  const ErrorValue committed = writer.commit();
  if (committed.isError) return channelFailed(committed);
  return 0;
}

int32_t KovaMxfUtil::extractAudio(const std::string& basePath) {
  uint32_t channels = 0;
  const int32_t code = kovamxf_get_number_of_audio_channels(handle, &channels);
  // A clip recorded without sound has nothing to extract, which is no failure.
  if (code == KOVAMXF_ERR_NOT_AVAILABLE || (code == 0 && channels == 0)) {
    report(1, "No audio data in " + path);
    return 0;
  }
  if (code < 0) return code;
  const uint32_t mask = extractor ? uint32_t(extractor->getAudioChannelMask()) : 0xffffffffu;
  // Channels from 32 on have no bit in the mask and are never selected.
  const uint32_t usable = channels >= 32 ? 0xffffffffu : (1u << channels) - 1;
  if ((mask & usable) == 0) {
    report(1, "Audio Channels to be extracted are not available in file: " + path);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  const uint64_t duration = getDuration();
  // A later channel written in full does not hide an earlier one that failed.
  int32_t result = 0;
  for (uint32_t channel = 0; channel < channels && channel < 32; ++channel) {
    if (!(mask & (1u << channel))) continue;
    report(1, "Writing audio channel: " + std::to_string(channel + 1));
    const int32_t written = duration == 0 ? -1 : writeChannel(basePath, channel, duration - 1);
    if (written == 0) continue;
    report(4, "Failed to write audio channel " + std::to_string(channel + 1));
    if (result == 0) result = written;
  }
  return result;
}
