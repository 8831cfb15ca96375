/*
 * Produces test clips by driving the kovamxf writer frame by frame and keeping the resulting bytes
 * and offsets. writeClip configures a builder, opens a file from it, starts the clip, builds each
 * content package in a buffer, asks the writer for its position and writes it there through the
 * client. Both clients hand the library static callbacks that find their object through the user
 * pointer, and they collect the tokens of finished writes until drain reports them. Calls that
 * answer busy are repeated after a drain, so the token queues are what lets the writer go on.
 * Picture and sound essence come from Python and ffmpeg runs whose output folders are cached.
 */
#include "ClipWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "clips/mxf/KovaMxfBuilder.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/GeneratedFolder.h"

namespace ClipTests {

namespace {

const uint8_t kProRes422Hq[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                  0x04, 0x01, 0x02, 0x02, 0x03, 0x06, 0x04, 0x00};
const uint8_t kBt709[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x04, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00};
const uint8_t kPrimaries709[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x06,
                                   0x04, 0x01, 0x01, 0x01, 0x03, 0x03, 0x00, 0x00};
const uint8_t kEquations709[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                   0x04, 0x01, 0x01, 0x01, 0x02, 0x02, 0x00, 0x00};

// An empty request still allocates one byte, since calloc may answer null for a size of 0 and that
// would be reported as a failure. The size returned is the one asked for, so 0 stays 0.
int64_t heapAlloc(kovamxf_media_buffer_t* buffer, uint64_t size, uint64_t) {
  buffer->data = static_cast<uint8_t*>(std::calloc(1, size ? size : 1));
  return buffer->data ? int64_t(size) : -3;
}
void heapRelease(kovamxf_media_buffer_t* buffer) { std::free(buffer->data); }

}  // namespace

FileClient::FileClient(const std::string& file, bool keep) : path(file) {
  // Without keep an existing file is emptied; with it the old bytes stay. O_CLOEXEC keeps the
  // descriptor out of the programs that are run for the essence.
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | (keep ? 0 : O_TRUNC) | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  callbacks.read = &FileClient::read;
  callbacks.write = &FileClient::write;
  callbacks.resize = &FileClient::resize;
  callbacks.get_uuid = kovamxf_get_uuid_linux;
  callbacks.media_alloc = heapAlloc;
  callbacks.media_release = heapRelease;
  // The library gets this object's address, so the client must stay alive and in place as long as
  // a file uses these callbacks.
  callbacks.user = this;
}

FileClient::~FileClient() {
  if (fd >= 0) ::close(fd);
}

int64_t FileClient::write(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                          uint64_t size, void* user, kovamxf_media_buffer_t* token) {
  // The write is finished when this returns, but its token is only queued here; drain reports it
  // once the library call is over.
  auto* self = static_cast<FileClient*>(user);
  // Cuts the write at short_from: with 1000, a write of 200 bytes at 900 stores and returns 100,
  // and one at 1200 stores and returns 0.
  if (self->short_from && uint64_t(position->position) + size > self->short_from)
    size = self->short_from > uint64_t(position->position) ? self->short_from - uint64_t(position->position) : 0;
  ssize_t n = ::pwrite(self->fd, buffer->data + offset, size, off_t(position->position));
  if (token) self->done.push_back(token);
  return n;
}

int64_t FileClient::read(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                         uint64_t size, void* user) {
  auto* self = static_cast<FileClient*>(user);
  off_t at = off_t(position->position);
  // A position counted from the end carries its own minus sign, so -16 in a file of 1000 bytes
  // reads from 984. The lseek moves only the descriptor's own offset, which pread and pwrite
  // ignore.
  if (position->negative) at += ::lseek(self->fd, 0, SEEK_END);
  return ::pread(self->fd, buffer->data + offset, size, at);
}

int64_t FileClient::resize(uint64_t size, void* user) {
  auto* self = static_cast<FileClient*>(user);
  // Counted before the limit is looked at, so refused requests count too. With a limit of 1000, a
  // request for 4096 sets the file to 1000 bytes and returns 1000, or returns -1 and leaves the
  // file as it is when refuse is set.
  ++self->resizes;
  if (self->limit && size > self->limit) {
    if (self->refuse) return -1;
    size = self->limit;
  }
  return ::ftruncate(self->fd, off_t(size)) == 0 ? int64_t(size) : -1;
}

void FileClient::drain(kovamxf_file_t* file, bool) {
  std::vector<kovamxf_media_buffer_t*> tokens;
  // The queue is emptied before the notices go out, so a token queued during a notice waits for
  // the next drain and cannot disturb the loop. There is nothing to wait for, because pwrite is
  // done before a token is queued.
  tokens.swap(done);
  for (kovamxf_media_buffer_t* token : tokens) kovamxf_notify_write_done(file, token);
}

void FileClient::writeFrame(uint64_t position, const uint8_t* data, uint64_t size) {
  // Goes straight to pwrite, so short_from does not apply to frame bytes; here a short write is an
  // error.
  if (::pwrite(fd, data, size, off_t(position)) != ssize_t(size)) throw std::runtime_error("frame write failed");
}

std::string FileClient::bytes() { return TestSupport::readFile(path); }

MemoryClient::MemoryClient() {
  callbacks.write = &MemoryClient::write;
  callbacks.resize = &MemoryClient::resize;
  callbacks.get_uuid = kovamxf_get_uuid_linux;
  callbacks.media_alloc = heapAlloc;
  callbacks.media_release = heapRelease;
  callbacks.user = this;
  // Started last, when the callbacks are set and all members that run uses have been constructed.
  worker = std::thread(&MemoryClient::run, this);
}

MemoryClient::~MemoryClient() {
  {
    // Set under the mutex so that the worker cannot miss the wake-up between testing its condition
    // and going to sleep. The join must come before the members are destroyed, as run uses them to
    // its end.
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  worker.join();
}

int64_t MemoryClient::write(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                            uint64_t size, void* user, kovamxf_media_buffer_t* token) {
  auto* self = static_cast<MemoryClient*>(user);
  {
    std::lock_guard<std::mutex> lock(self->mutex);
    // Only the pointer is queued, not the bytes: the buffer must stay unchanged until its token is
    // reported, although the full size is returned at once. The worker wakes but does nothing
    // while allowed is 0.
    self->jobs.push_back({buffer->data + offset, uint64_t(position->position), size, token});
    ++self->outstanding;
  }
  self->changed.notify_all();
  return int64_t(size);
}

int64_t MemoryClient::resize(uint64_t size, void* user) {
  auto* self = static_cast<MemoryClient*>(user);
  std::lock_guard<std::mutex> lock(self->mutex);
  ++self->resizes;
  self->file.resize(size);
  return int64_t(size);
}

void MemoryClient::run() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    // The mutex is released only while waiting. As long as allowed jobs are queued the condition
    // holds at once, so the whole batch is copied before another thread gets the lock.
    changed.wait(lock, [this] { return stopping || (!jobs.empty() && allowed); });
    // Reached only when stopping: jobs already allowed are still done first, the others are
    // dropped.
    if (jobs.empty() || !allowed) return;
    --allowed;
    Job job = jobs.front();
    jobs.pop_front();
    // A write past the end grows the file, and the gap is filled with zeros.
    if (file.size() < job.position + job.size) file.resize(job.position + job.size);
    std::memcpy(&file[job.position], job.data, job.size);
    // Null tokens are stored as well, so that completed matches the count in outstanding.
    completed.push_back(job.token);
    changed.notify_all();
  }
}

void MemoryClient::drain(kovamxf_file_t* file_handle, bool wait) {
  std::vector<kovamxf_media_buffer_t*> tokens;
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (wait && outstanding) {
      // Lets through as many jobs as are queued now; later ones need a new allowance. Whenever the
      // lock is free, outstanding equals the queued jobs plus the completed tokens, so with
      // outstanding above 0 this wait is sure to end.
      allowed = jobs.size();
      changed.notify_all();
      changed.wait(lock, [this] { return !completed.empty(); });
    }
    tokens.swap(completed);
    outstanding -= tokens.size();
  }
  // The lock is released by now: a write or resize callback made from inside the notice locks the
  // same mutex, which one thread cannot lock twice.
  for (kovamxf_media_buffer_t* token : tokens)
    if (token) kovamxf_notify_write_done(file_handle, token);
}

void MemoryClient::writeFrame(uint64_t position, const uint8_t* data, uint64_t size) {
  // Copies in the calling thread, without a job or token, so frame bytes do not count in
  // outstanding.
  std::lock_guard<std::mutex> lock(mutex);
  if (file.size() < position + size) file.resize(position + size);
  std::memcpy(&file[position], data, size);
}

std::string MemoryClient::bytes() {
  std::unique_lock<std::mutex> lock(mutex);
  allowed = jobs.size();
  changed.notify_all();
  // Waits for the copies, not for the notices: the tokens stay in completed, and a later drain has
  // to report them.
  changed.wait(lock, [this] { return jobs.empty() && outstanding == completed.size(); });
  return file;
}

// The caller owns the builder and destroys it, as writeClip does.
kovamxf_builder_t* makeBuilder(const WriterConfig& c, WriteClient& client) {
  kovamxf_builder_t* b = kovamxf_builder_create();
  kovamxfb_essence_types(b, uint32_t(c.video), c.channels ? KOVAMXF_AUDIO_AES3 : KOVAMXF_AUDIO_NONE);
  kovamxfb_set_user_flags(b, c.user_flags);
  kovamxfb_alignment_sizes(b, c.kag, c.frame_alignment);
  kovamxfb_creator_cstr(b, c.company.c_str(), c.product.c_str(), "1.0", nullptr, nullptr);
  kovamxfb_framerate(b, c.rate[0], c.rate[1], 0, c.drop_frame);
  if (c.channels) kovamxfb_audio_params(b, c.channels, 48000, c.bits);
  kovamxfb_video_container_res(b, c.width, c.height);
  kovamxfb_video_display_res(b, c.width, c.height);
  kovamxfb_video_bit_depth(b, c.depth);
  // Two 32-bit numbers in one value: 9 in the upper half, 16 in the lower.
  kovamxfb_video_aspect_ratio(b, uint64_t(9) << 32 | 16);
  kovamxfb_video_encoder_alignment(b, 1, 1);
  kovamxfb_video_bayer_pattern(b, 2);
  kovamxfb_video_scanning_direction(b, 0);
  kovamxfb_average_rate(b, 50000000);
  kovamxfb_set_picture_coding_label(b, c.coding_label ? c.coding_label : kProRes422Hq);
  kovamxfb_set_transfer_characteristic_label(b, kBt709);
  kovamxfb_set_color_primaries_label(b, kPrimaries709);
  kovamxfb_set_coding_equations_label(b, kEquations709);
  kovamxfb_set_partition_duration(b, c.partition_duration);
  for (uint32_t t = 0; t < c.reserves.size(); ++t) kovamxfb_metadata_reserve(b, t, c.reserves[t]);
  // min_io goes into a copy, so the client's own callbacks do not carry it over to another
  // configuration.
  kovamxf_callbacks_t callbacks = client.callbacks;
  callbacks.min_io = c.min_io;
  kovamxfb_callbacks(b, &callbacks);
  return b;
}

uint32_t samplesInFrame(const WriterConfig& c, uint64_t k) {
  kovamxf_audio_sequence_t sequence{};
  const uint32_t rate[2] = {48000, 1};
  kovamxf_setup_audio_sample_sequence(&sequence, rate, c.rate);
  // Rates that do not divide evenly need frames of unequal length: 48000 Hz at 30000/1001 is
  // 1601.6 samples a frame, or 8008 in five frames. The mask bit of the frame's place in the
  // sequence adds the extra sample; with a length of 5, frame 7 takes bit 2. A length of 0 means
  // that each frame has base samples.
  return sequence.base + (sequence.length ? ((sequence.mask >> (k % sequence.length)) & 1) : 0);
}

namespace {

// Runs the Python essence script into a fresh folder and reads the files it
// wrote, named by the format with indexes from `first`.
// Essence and encoded frames depend only on their generator and its
// arguments: each is made once per build and shared by every test process.
std::string cachedFolder(const std::vector<std::string>& command, const std::string& generatorSource,
                         const std::function<bool(const std::string&)>& make) {
  // The generator's text is part of the key, so a changed script gets a new folder. The zero byte
  // after each argument keeps "ab", "c" apart from "a", "bc".
  std::string key = generatorSource + '\0';
  for (const std::string& argument : command) key += argument + '\0';
  return TestSupport::generatedFolder(CLIP_ESSENCE_CACHE, key, make);
}

std::vector<std::string> readNumbered(const std::string& folder, const char* format, uint32_t first, uint32_t count) {
  std::vector<std::string> files;
  char name[32];
  for (uint32_t i = first; i < first + count; ++i) {
    // The format takes one unsigned number, and a name may have at most 31 characters.
    // "raw%03u.bin" from 1 with a count of 2 reads raw001.bin and raw002.bin.
    std::snprintf(name, sizeof name, format, i);
    files.push_back(TestSupport::readFile(folder + "/" + name));
  }
  return files;
}

std::vector<std::string> pythonEssence(const std::vector<std::string>& args, const char* format, uint32_t first,
                                       uint32_t count) {
  const std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/essence.py";
  // The key is made from the arguments and the script text; the output folder is added only to the
  // command, since it is not known before and must not affect the key.
  const std::string folder = cachedFolder(args, TestSupport::readFile(script), [&](const std::string& into) {
    std::vector<std::string> command = {TestSupport::pythonInterpreter(), script, into};
    command.insert(command.end(), args.begin(), args.end());
    std::string output;
    if (TestSupport::runProgram(command, &output) == 0) return true;
    throw std::runtime_error("essence.py failed: " + output);
  });
  return readNumbered(folder, format, first, count);
}

}  // namespace

std::vector<std::string> rawBayerFrames(const WriterConfig& c, uint32_t count) {
  return pythonEssence({"raw", std::to_string(c.width), std::to_string(c.height), std::to_string(c.depth),
                        std::to_string(count)},
                       "raw%03u.bin", 1, count);
}

std::vector<std::vector<std::string>> soundFrames(const WriterConfig& c, uint32_t frames) {
  std::vector<std::vector<std::string>> out(frames);
  if (c.channels == 0) return out;
  uint64_t samples = 0;
  // Summed frame by frame because the counts can differ, so the tone is asked for in exactly the
  // length that the cuts below use up.
  for (uint32_t k = 0; k < frames; ++k) samples += samplesInFrame(c, k);
  auto streams = pythonEssence({"sound", std::to_string(c.channels), std::to_string(samples), std::to_string(c.bits)},
                               "sound%u.bin", 0, c.channels);
  size_t at = 0;
  for (uint32_t k = 0; k < frames; ++k) {
    // Bytes of one channel: 2000 samples of 24 bits are 6000. All channels are cut at the same
    // place.
    size_t n = size_t(samplesInFrame(c, k)) * c.bits / 8;
    for (const std::string& stream : streams) out[k].push_back(stream.substr(at, n));
    at += n;
  }
  return out;
}

std::vector<uint8_t> testUmid(uint8_t seed) {
  std::vector<uint8_t> umid(32);
  kovamxf_get_umid_header(umid.data());
  // Fills the second half from the seed, modulo 256: seed 7 gives 217 + 272 = 489, so 233, in byte
  // 16. As 31 is odd, two different seeds differ in each of these bytes.
  for (int i = 16; i < 32; ++i) umid[i] = uint8_t(seed * 31 + i * 17);
  return umid;
}

namespace {

// Repeats a writer call while it answers -16, handing completed writes back.
template <typename Call>
int32_t retry(WriteClient& client, kovamxf_file_t* file, WrittenClip& clip, Call call) {
  int32_t r = call();
  while (r == KOVAMXF_ERR_BUSY) {
    ++clip.busy_returns;
    // The waiting drain is what allows the memory client's worker to copy; without it no token
    // would come back and the call would stay busy.
    client.drain(file, true);
    r = call();
  }
  client.drain(file, false);
  return r;
}

}  // namespace

WrittenClip writeClip(const WriterConfig& c, const std::vector<FrameEssence>& frames, WriteClient& client,
                      uint64_t start_timecode, int64_t stop_after, ClipHook hook, BuilderHook prepare,
                      void* context) {
  WrittenClip clip;
  kovamxf_builder_t* builder = makeBuilder(c, client);
  // A step that fails ends the clip before a file exists, so only the builder has to be released.
  if (prepare && (clip.status = prepare(builder, context)) != 0) {
    kovamxf_builder_destroy(builder);
    return clip;
  }
  std::vector<uint8_t> umid = testUmid(7);
  kovamxf_file_t* file = kovamxf_file_create(builder, umid.data(), &clip.status);
  kovamxf_cp_layout_t sizes{};
  // The sizes are read while the builder still exists; the frame loop needs them after it is
  // destroyed.
  kovamxfb_cp_sizes(builder, &sizes);
  kovamxf_builder_destroy(builder);
  if (!file) return clip;
  // Closes the handle on every error after creation. The offsets of frames already written stay in
  // the result, but bytes stays empty.
  auto fail = [&](int32_t status) {
    clip.status = status;
    kovamxf_close(file);
    return clip;
  };
  const uint8_t stamp[8] = {0x07, 0xea, 12, 14, 10, 20, 30, 0};
  kovamxf_creation_time(file, stamp);
  kovamxf_modification_time(file, stamp);
  if (hook)
    if (int32_t r = hook(file, false)) return fail(r);
  if (int32_t r = retry(client, file, clip, [&] { return kovamxf_start_clip(file, start_timecode); })) return fail(r);
  // stop_after must not exceed the number of frames given, as the loop does not check it.
  uint64_t count = stop_after >= 0 ? uint64_t(stop_after) : frames.size();
  for (uint64_t k = 0; k < count; ++k) {
    const FrameEssence& f = frames[k];
    // Zeroed, so that gaps between the parts hold zeros, with spare room because total_length
    // bytes are written from it below.
    std::vector<uint8_t> buffer(sizes.cp_hdr + sizes.video_hdr + f.picture.size() + sizes.audio_data + 3 * 65536, 0);
    kovamxf_cp_descriptor_t frame{};
    frame.cp.data = buffer.data();
    frame.picture_length = uint32_t(f.picture.size());
    frame.flags = 0x80;
    // Needs picture_length, which is therefore set first; the sound_offset used below comes from
    // here.
    kovamxf_frame_audio_offset(file, &frame);
    uint64_t picture_at = sizes.cp_hdr + sizes.video_hdr;
    std::memcpy(buffer.data() + picture_at, f.picture.data(), f.picture.size());
    std::vector<uint64_t> sounds;
    for (uint32_t ch = 0; ch < f.sound.size(); ++ch) {
      // Each channel has a slot of audio_channel bytes, and its samples start 20 bytes into it.
      uint64_t at = frame.sound_offset + uint64_t(ch) * sizes.audio_channel + 20;
      std::memcpy(buffer.data() + at, f.sound[ch].data(), f.sound[ch].size());
      sounds.push_back(at);
    }
    uint32_t samples = c.channels ? samplesInFrame(c, k) : 0;
    const void* slot_a = f.metadata.empty() ? nullptr : f.metadata.data();
    if (int32_t r = kovamxf_add_cp_structures(file, &frame, samples, nullptr, nullptr, slot_a)) return fail(r);
    uint64_t position = 0;
    if (int32_t r = retry(client, file, clip, [&] { return kovamxf_add_frame(file, &frame, &position); }))
      return fail(r);
    // Only kovamxf_add_frame tells where the package belongs, so the bytes are written after it,
    // and the sound offsets, taken within the buffer so far, become file offsets below.
    client.writeFrame(position, buffer.data(), frame.total_length);
    clip.frame_offsets.push_back(position);
    clip.picture_offsets.push_back(position + picture_at);
    clip.picture_items.push_back(position + sizes.cp_hdr);
    for (uint64_t& s : sounds) s += position;
    clip.sound_offsets.push_back(sounds);
  }
  if (hook)
    if (int32_t r = retry(client, file, clip, [&] { return hook(file, true); })) return fail(r);
  // An interrupted clip is not finalized and keeps a final_size of 0, but its bytes are still
  // collected.
  if (stop_after < 0) {
    if (int32_t r = retry(client, file, clip, [&] { return kovamxf_finalize_clip(file, &clip.final_size); }))
      return fail(r);
  }
  client.drain(file, false);
  clip.bytes = client.bytes();
  // bytes() lets the memory client finish its queued writes, which leaves new tokens; they must be
  // reported while the handle is still open.
  client.drain(file, false);
  kovamxf_close(file);
  return clip;
}

std::vector<std::string> ffmpegFrames(const std::string& codec, uint32_t width, uint32_t height, uint32_t count,
                                      const std::string& rate) {
  std::vector<std::string> args = {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                   "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
                                       ":rate=" + rate,
                                   "-frames:v", std::to_string(count)};
  if (codec == "mpeg2") {
    args.insert(args.end(), {"-c:v", "mpeg2video", "-g", "1", "-b:v", "8M", "-pix_fmt", "yuv422p"});
  } else {
    // Any codec name other than mpeg2 and prores4444 is encoded with profile 3.
    args.insert(args.end(), {"-c:v", "prores_ks", "-profile:v", codec == "prores4444" ? "4" : "3"});
    if (codec == "prores4444") args.insert(args.end(), {"-pix_fmt", "yuv444p10le"});
  }
  const std::string folder = cachedFolder(args, "", [&](const std::string& into) {
    std::vector<std::string> command = args;
    // The image2 muxer writes one file per packet and numbers them from 1, which is where
    // readNumbered starts.
    command.insert(command.end(), {"-f", "image2", into + "/f%03d.bin"});
    if (TestSupport::runProgram(command) == 0) return true;
    throw std::runtime_error("ffmpeg could not encode " + codec);
  });
  return readNumbered(folder, "f%03u.bin", 1, count);
}

}  // namespace ClipTests
