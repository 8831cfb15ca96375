// The public decoding interface: sizes, formats, statuses and the checks
// that come before any write.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "ProResFixtures.h"
#include "ProResTestSupport.h"
#include "prores/ProResPixelFormat.h"

using namespace ProResTest;

namespace {

// 4:2:2 goes with profile 3 and 4:4:4 with profile 4. The name is the cache key, so tests that
// share a name must pass the same format and size.
FixtureRecipe smallRecipe(const std::string& name, const std::string& pixelFormat = "yuv422p10le", int width = 64,
                      int height = 48) {
  FixtureRecipe s;
  s.name = name;
  s.pixelFormat = pixelFormat;
  s.profile = pixelFormat == "yuv422p10le" ? 3 : 4;
  s.width = width;
  s.height = height;
  return s;
}

// The hook takes no arguments, so its results have to live in globals. The set needs the lock
// because workers insert at the same time.
std::atomic<int> hookCalls{0};
std::mutex hookLock;
std::set<std::thread::id> hookThreads;

void countingHook() {
  ++hookCalls;
  std::lock_guard<std::mutex> hold(hookLock);
  hookThreads.insert(std::this_thread::get_id());
}

}  // namespace

TEST(ProResInterface, BytesPerRowExamples) {
  struct Case {
    int32_t width;
    uint32_t format;
    int32_t downscale;
    int32_t expected;
  };
  // Widths round up to whole macroblocks: 1000 pixels become 1008, and 1008 x 8 = 8064. With
  // downscale 2 'b64a' halves to 504 x 8 = 4032, while 'v210' keeps its full 1920 x 8 / 3 = 5120.
  // Downscale 1 leaves the row length alone: 17 pixels become 32, and 32 x 4 = 128. An unknown
  // format gives 0.
  const Case cases[] = {
      {1920, proResFourCC("b64a"), 0, 15360}, {1000, proResFourCC("b64a"), 0, 8064},
      {1000, proResFourCC("b64a"), 2, 4032},  {720, proResFourCC("v210"), 0, 1920},
      {1920, proResFourCC("v210"), 2, 5120},  {1920, proResFourCC("abcd"), 0, 0},
      {17, proResFourCC("2vuy"), 0, 64},      {17, 32, 1, 128},
  };
  for (const Case& c : cases) EXPECT_EQ(proResBytesPerRow(c.width, c.format, c.downscale), c.expected) << c.width;
}

TEST(ProResInterface, FormatTable) {
  struct Case {
    const char* format;
    int32_t bytesPerPixel;
    int32_t storeDepth;
  };
  const Case cases[] = {{"2vuy", 2, 8},  {"yuvs", 2, 0},  {"v210", 8, 10}, {"w216", 4, 10}, {"v216", 4, 13},
                        {"r408", 4, 8},  {"v408", 4, 8},  {"y408", 4, 8},  {"y416", 8, 13}, {"b64a", 8, 13},
                        {"BGRA", 4, 13}, {"R10k", 4, 13}, {"l302", 4, 13}, {"n302", 4, 13}, {"r210", 4, 13},
                        {"r4fl", 16, 13}, {"abcd", 0, 0}};
  for (const Case& c : cases) {
    // The table keeps plain pointers, which have lost the array type proResFourCC asks for. The
    // cast restores it and holds only for codes of exactly four characters and a closing zero.
    const uint32_t code = proResFourCC(reinterpret_cast<const char(&)[5]>(*c.format));
    EXPECT_EQ(proResBytesPerPixel(code), c.bytesPerPixel) << c.format;
    EXPECT_EQ(proResStoreDepth(code), c.storeDepth) << c.format;
    // 'v210' has no whole number of bytes per pixel: it is counted as 8 bytes per 3 pixels, so 720
    // pixels take 720 x 8 / 3 = 1920 bytes.
    EXPECT_EQ(proResRowBytesDivisor(code), std::string(c.format) == "v210" ? 3 : 1) << c.format;
  }
  // 32 is a format given as a plain number, not as a four-character code.
  EXPECT_EQ(proResBytesPerPixel(32), 4);
  EXPECT_EQ(proResStoreDepth(32), 13);
}

TEST(ProResInterface, CodecQueries) {
  for (const char* code : {"apch", "apcn", "apco", "apcs"}) {
    const uint32_t c = proResFourCC(reinterpret_cast<const char(&)[5]>(*code));
    EXPECT_TRUE(proResIsCodec422(c) && proResIsCodec(c) && !proResIsCodec444(c)) << code;
  }
  for (const char* code : {"ap4h", "ap4x"}) {
    const uint32_t c = proResFourCC(reinterpret_cast<const char(&)[5]>(*code));
    EXPECT_TRUE(proResIsCodec444(c) && proResIsCodec4444(c) && proResIsCodec(c) && !proResIsCodec422(c)) << code;
  }
  EXPECT_FALSE(proResIsCodec(proResFourCC("avc1")));
  struct Pair {
    const char* code;
    int32_t first;
    int32_t second;
  };
  for (const Pair& p : {Pair{"ap4h", 1, 1}, Pair{"apch", 1, 1}, Pair{"apcn", 2, 2}, Pair{"apcs", 3, 3},
                        Pair{"apco", 8, 4}, Pair{"ap4x", 1, 0}, Pair{"xxxx", 1, 0}}) {
    // Starting from -1 shows up a result that was never written. An unknown codec still gets the
    // pair 1 and 0.
    int32_t first = -1;
    int32_t second = -1;
    proResCodecPair(proResFourCC(reinterpret_cast<const char(&)[5]>(*p.code)), &first, &second);
    EXPECT_EQ(first, p.first) << p.code;
    EXPECT_EQ(second, p.second) << p.code;
  }
  // HD: base 1032192; 4:4:4 XQ from a 4:4:4 source is 9/4 of it, from 'v210' 3/2.
  EXPECT_EQ(proResCodecFrameSize(proResFourCC("apch"), 1920 * 1080, 0), 1032192);
  // 1032192 x 9 / 4 = 2322432, and below 1032192 x 3 / 2 = 1548288.
  EXPECT_EQ(proResCodecFrameSize(proResFourCC("ap4x"), 1920 * 1080, proResFourCC("b64a")), 2322432);
  EXPECT_EQ(proResCodecFrameSize(proResFourCC("ap4x"), 1920 * 1080, proResFourCC("v210")), 1548288);
  EXPECT_EQ(proResCodecFrameSize(proResFourCC("apco"), 720 * 486, 0), 57344);
  EXPECT_EQ(proResCodecFrameSize(proResFourCC("apch"), 4096 * 2160, 0), 4423680);
  EXPECT_TRUE(proResHasSse2());
  EXPECT_GE(proResActiveProcessorCount(), 1);
}

TEST(ProResInterface, OpenStartsOneWorkerPerThreadCappedAt64) {
  struct Case {
    int32_t threads;
    int expectedWorkers;
  };
  // 100 threads are cut to 64, while 0 and -1 both ask for the number of active processors.
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{100, 64}, Case{-1, proResActiveProcessorCount()},
                       Case{0, proResActiveProcessorCount()}}) {
    // The globals carry over from one case to the next, so both are emptied before the hooks of
    // this decoder can run.
    hookCalls = 0;
    hookThreads.clear();
    ProResDecoderHandle decoder = proResOpenDecoder(c.threads, countingHook);
    ASSERT_NE(decoder, nullptr);
    // Every hook has run before open returns, each on its own thread.
    EXPECT_EQ(hookCalls.load(), c.expectedWorkers) << c.threads;
    // The set is read without its lock, which holds only because the hooks are done once open has
    // returned. A thread that ran the hook twice would make it smaller than the count.
    EXPECT_EQ(int(hookThreads.size()), c.expectedWorkers) << c.threads;
    proResCloseDecoder(decoder);
  }
  // Closing a null handle has to be accepted.
  proResCloseDecoder(nullptr);
}

TEST(ProResInterface, NullArgumentsAndEmptySizesWriteNothing) {
  const Fixture& f = fixture(smallRecipe("interface_hq"));
  // The buffer is large enough for a full decode, so the refusals below come from the bad argument
  // alone, and the 0xA5 fill reveals a stray write.
  std::vector<uint8_t> pixels(size_t(proResBytesPerRow(f.width, proResFourCC("b64a"), 0)) * size_t(f.height), 0xA5);
  ProResPixelBuffer buffer{pixels.data(), proResBytesPerRow(f.width, proResFourCC("b64a"), 0), proResFourCC("b64a"),
                           f.width, f.height};
  ProResDecoderHandle decoder = proResOpenDecoder(2, nullptr);
  const int32_t size = int32_t(f.frame.size());
  EXPECT_EQ(proResDecodeFrame(nullptr, f.frame.data(), size, &buffer, 0, 0), kProResNullArgument);
  EXPECT_EQ(proResDecodeFrame(decoder, nullptr, size, &buffer, 0, 0), kProResNullArgument);
  EXPECT_EQ(proResDecodeFrame(decoder, f.frame.data(), size, nullptr, 0, 0), kProResNullArgument);
  // A negative size must not pass as a huge one.
  for (int32_t bad : {0, -1, -size, int32_t(0x80000000)})
    EXPECT_EQ(proResDecodeFrame(decoder, f.frame.data(), bad, &buffer, 0, 0), kProResMalformedFrame) << bad;
  for (uint8_t b : pixels) ASSERT_EQ(b, 0xA5);
  // The same decoder, frame and buffer then succeed, so the refused calls have left the decoder
  // usable. Success returns the number of bytes in the frame.
  EXPECT_EQ(proResDecodeFrame(decoder, f.frame.data(), size, &buffer, 0, 0), size);
  proResCloseDecoder(decoder);
}

// A frame's own header read without decoding: the size it decodes at, and
// a least frame size no real frame goes below, flat proxy frames (the
// smallest ffmpeg makes) and interlaced ones of two pictures too. A frame
// whose size word or header is refused reads as nothing.
TEST(ProResInterface, FramePictureIsReadWithoutDecoding) {
  // One grey over the whole picture at profile 0 leaves hardly any coefficients to code, so this
  // frame presses hardest on the least size.
  FixtureRecipe flat = smallRecipe("interface_flat_proxy", "yuv422p10le", 1920, 1080);
  flat.profile = 0;
  flat.filter = "lutrgb=r=128:g=128:b=128";
  FixtureRecipe fields = smallRecipe("interface_fields", "yuv422p10le", 48, 486);
  fields.filter = "setfield=tff";
  // The flag turns on interlaced coding, so the frame holds two pictures; the filter alone only
  // marks the field order.
  fields.options = {"-flags", "+ildct"};
  for (const FixtureRecipe& recipe :
       {smallRecipe("interface_hq"), smallRecipe("interface_4444", "yuv444p10le"), flat, fields}) {
    SCOPED_TRACE(recipe.name);
    const Fixture& f = fixture(recipe);
    ProResFramePicture picture{};
    ASSERT_TRUE(proResReadFramePicture(f.frame.data(), int32_t(f.frame.size()), &picture));
    EXPECT_EQ(picture.width, f.width);
    EXPECT_EQ(picture.height, f.height);
    // The slice index by itself needs 2 bytes per slice, with slices of 128 pixels and rows of 16
    // lines. For 1920 x 1080 that is 2 x 15 x 68 = 2040 bytes, and headers must come on top.
    EXPECT_GT(picture.leastFrameBytes, 2 * ((f.width + 127) / 128) * ((f.height + 15) / 16));
    EXPECT_LE(picture.leastFrameBytes, int64_t(f.frame.size()));
  }
  const std::vector<uint8_t> frame = fixture(smallRecipe("interface_hq")).frame;
  const std::vector<uint8_t> headerless = [&frame] {
    std::vector<uint8_t> bytes = frame;
    // Bytes 8 and 9 hold the frame header's size, so this header claims to be 0 bytes long. The
    // lambda changes a copy and leaves the cached fixture alone.
    bytes[8] = bytes[9] = 0;
    return bytes;
  }();
  // Recognisable values, to show that a refusal leaves the caller's struct as it was.
  ProResFramePicture untouched{1, 2, 3};
  // With 20 bytes given, the frame's size word asks for more than there is; the last entry passes
  // the size check and fails on its header.
  for (const auto& [bytes, size] : {std::pair{frame.data(), 20}, std::pair{frame.data(), 0},
                                    std::pair{headerless.data(), int32_t(headerless.size())}}) {
    EXPECT_FALSE(proResReadFramePicture(bytes, size, &untouched)) << size;
    EXPECT_EQ(untouched.width, 1);
  }
}

TEST(ProResInterface, FormatsWithoutWriterAreRefusedUntouched) {
  const Fixture& f422 = fixture(smallRecipe("interface_hq"));
  const Fixture& f444 = fixture(smallRecipe("interface_4444", "yuv444p10le"));
  struct Case {
    const Fixture* frame;
    uint32_t format;
    int32_t downscale;
  };
  const Case cases[] = {
      {&f422, proResFourCC("yuvs"), 0}, {&f422, proResFourCC("abcd"), 0}, {&f422, proResFourCC("l302"), 0}, {&f444, proResFourCC("l302"), 0}, {&f444, proResFourCC("yuvs"), 0},
      // No reduced writers for these formats.
      {&f422, proResFourCC("b64a"), 1}, {&f422, proResFourCC("b64a"), 2}, {&f444, proResFourCC("b64a"), 2}, {&f422, proResFourCC("v216"), 2}, {&f422, proResFourCC("v210"), 1},
      {&f444, proResFourCC("R10k"), 1}, {&f422, proResFourCC("v408"), 1}, {&f444, proResFourCC("v408"), 2}, {&f422, proResFourCC("y416"), 1}, {&f444, proResFourCC("r4fl"), 2},
      {&f444, proResFourCC("BGRA"), 1}, {&f444, 32, 2},
  };
  for (const Case& c : cases) {
    // proResBytesPerRow gives 0 for a format it does not know. At least 16 bytes per pixel, the
    // widest format's need, keeps a short row from being the reason for the refusal.
    const int32_t rowBytes = std::max(proResBytesPerRow(c.frame->width, c.format, c.downscale), 16 * c.frame->width);
    const Decoded d = decodeFrame(c.frame->frame, c.format, c.frame->width, c.frame->height, c.downscale, false, 2,
                                  rowBytes);
    EXPECT_EQ(d.status, kProResNoOutputKernel) << std::hex << c.format << std::dec << " downscale " << c.downscale;
    EXPECT_TRUE(untouched(d)) << std::hex << c.format;
  }
}

TEST(ProResInterface, DestinationChecks) {
  const Fixture& even = fixture(smallRecipe("interface_hq"));
  FixtureRecipe oddRecipe = smallRecipe("interface_odd_width", "yuv422p10le", 70, 34);
  const Fixture& odd = fixture(oddRecipe);
  // ffmpeg may round the size it is asked for, and at a multiple of 16 the odd-width cases below
  // would test nothing.
  ASSERT_NE(odd.width % 16, 0);
  const uint32_t b64a = proResFourCC("b64a");
  const uint32_t v210 = proResFourCC("v210");
  struct Case {
    const Fixture* frame;
    uint32_t format;
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    int32_t expected;  // 1 for success
  };
  // At the 70 pixels asked for, 'b64a' needs 80 x 8 = 640 bytes per row, so 70 x 8 = 560 is
  // refused. 'v210' needs 12 blocks of 16 bytes, so 192 passes and 191 does not. Each refused size
  // is otherwise valid, so only one thing is wrong at a time.
  const Case cases[] = {
      {&even, b64a, even.width, even.height, even.width * 8, 1},
      {&even, b64a, even.width - 1, even.height, even.width * 8, kProResDestinationTooSmall},
      {&even, b64a, even.width, even.height - 1, even.width * 8, kProResDestinationTooSmall},
      {&even, b64a, even.width, even.height, even.width * 8 - 1, kProResDestinationTooSmall},
      // Whole macroblocks are written: width x 8 is too little for a width not a multiple of 16.
      {&odd, b64a, odd.width, odd.height, odd.width * 8, kProResDestinationTooSmall},
      {&odd, b64a, odd.width, odd.height, proResBytesPerRow(odd.width, b64a, 0), 1},
      // 'v210' needs whole 16-byte blocks of 6 pixels.
      {&odd, v210, odd.width, odd.height, (odd.width + 5) / 6 * 16 - 1, kProResDestinationTooSmall},
      {&odd, v210, odd.width, odd.height, (odd.width + 5) / 6 * 16, 1},
      // Half height into a format without reduced writers is checked first for size, then refused.
      {&even, b64a, even.width, even.height / 2 - 1, even.width * 8, kProResDestinationTooSmall},
  };
  for (const Case& c : cases) {
    const Decoded d = decodeFrame(c.frame->frame, c.format, c.width, c.height, 0, false, 2, c.rowBytes);
    // The table says 1 for success because the real status is the frame's byte count, which
    // differs from fixture to fixture.
    if (c.expected == 1) {
      EXPECT_EQ(d.status, int32_t(c.frame->frame.size())) << c.width << "x" << c.height << " " << c.rowBytes;
    } else {
      EXPECT_EQ(d.status, c.expected) << c.width << "x" << c.height << " " << c.rowBytes;
      EXPECT_TRUE(untouched(d));
    }
  }
}

TEST(ProResInterface, UnknownDownscaleDecodesFullSize) {
  const Fixture& f = fixture(smallRecipe("interface_hq"));
  const Decoded full = decodeFrame(f.frame, proResFourCC("b64a"), f.width, f.height, 0);
  const Decoded five = decodeFrame(f.frame, proResFourCC("b64a"), f.width, f.height, 5);
  // Without this, two decodes failing in the same way would pass as equal.
  ASSERT_GT(full.status, 0);
  EXPECT_EQ(five.status, full.status);
  EXPECT_EQ(five.bytes, full.bytes);
}
