// Camera QuickTime ProRes movies decoded frame by frame into 16-bit ARGB and
// compared with ffmpeg's decoding of the same movie.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "clips/containers/QuicktimeFrameReader.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace QtProResFrameReaderTests {

using namespace QtTests;

namespace {

// Ties the handle to a scope, so a failed ASSERT that leaves the test early still closes the
// movie. When Open throws, the constructor never finishes and the destructor does not run, so
// Close is not called.
struct Movie {
  explicit Movie(const char* path) : handle(quicktime::Open(path)) {}
  ~Movie() { quicktime::Close(handle); }
  quicktime::MovieHandle handle;
};

// ffmpeg's frames as 16-bit big-endian RGBA.
std::vector<std::string> ffmpegFrames(const std::string& path, size_t frameBytes) {
  // The trailing "-" sends the raw frames to standard output, which is collected here. A failing
  // ffmpeg gives an empty list, and the caller's count check turns that into a test failure.
  std::string output;
  if (TestSupport::runProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-f", "rawvideo", "-pix_fmt",
                               "rgba64be", "-"},
                              &output) != 0)
    return {};
  std::vector<std::string> frames;
  // frameBytes must not be zero, or the loop would never advance. A partial frame at the end of
  // the output is dropped.
  for (size_t at = 0; at + frameBytes <= output.size(); at += frameBytes) frames.push_back(output.substr(at, frameBytes));
  return frames;
}

// High byte first: 0x12 0x34 gives 0x1234.
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Mean absolute difference of the colour components, ARGB against RGBA.
double meanDifference(const std::vector<uint8_t>& argb, const std::string& rgba) {
  const auto* theirs = reinterpret_cast<const uint8_t*>(rgba.data());
  double sum = 0;
  size_t pixels = argb.size() / 8;
  // Alpha comes first in ARGB and last in RGBA, so only our side skips two bytes. For pixel 1 the
  // green component is at byte 12 of argb and byte 10 of rgba. The values are widened to int so
  // that the difference may be negative before abs. Alpha itself is not compared, and rgba must be
  // at least as long as argb.
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) sum += std::abs(int(be16(&argb[8 * i + 2 + 2 * c])) - int(be16(theirs + 8 * i + 2 * c)));
  return sum / double(pixels * 3);
}

}  // namespace

TEST(QtProResFrameReader, DecodedFramesMatchFfmpegsOwnFrame) {
  TestSupport::TemporaryFolder folder("lumora-qtprores");
  // A width of whole 16-pixel blocks, and one that is not.
  const std::pair<uint32_t, uint32_t> sizes[] = {{64, 32}, {70, 40}};
  // Both rounds write the same m.mov; the first round's Movie is closed at the end of the loop
  // body, before the file is generated again.
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(width);
    std::string path = makeCameraMovie(folder.file("m.mov"), {"--frames", "3", "--width", std::to_string(width),
                                                              "--height", std::to_string(height), "--rate", "24000/1001"});
    Movie movie(path.c_str());
    EXPECT_EQ(quicktime::GetCodec(movie.handle), 1);
    EXPECT_EQ(quicktime::GetWidth(movie.handle), width);
    EXPECT_EQ(quicktime::GetHeight(movie.handle), height);
    // Four components of two bytes each, with no padding at the row's end: a width of 70 gives 560
    // bytes, although 70 is not a multiple of 16.
    EXPECT_EQ(quicktime::GetRowBytes(movie.handle), width * 8);
    EXPECT_EQ(quicktime::GetFrameCount(movie.handle), 3u);
    EXPECT_EQ(quicktime::GetStartTimecode(movie.handle), 900000u);

    size_t frameBytes = size_t(width) * height * 8;
    std::vector<std::string> reference = ffmpegFrames(path, frameBytes);
    // Has to stop the test here, because reference is indexed up to 2 below.
    ASSERT_EQ(reference.size(), 3u);
    // One byte past the destination shows that nothing is written beyond it.
    std::vector<uint8_t> decoded(frameBytes + 1, 0x5a);
    for (uint32_t n = 0; n < 3; ++n) {
      SCOPED_TRACE(n);
      ASSERT_GE(quicktime::DecodeFrame(movie.handle, n, decoded.data()), 0);
      EXPECT_EQ(decoded.back(), 0x5a);
      // Leaves out the guard byte, so that the picture is exactly one frame.
      std::vector<uint8_t> picture(decoded.begin(), decoded.end() - 1);
      double own = meanDifference(picture, reference[n]);
      // About 0.6 percent of full scale, which leaves room for small differences between the two
      // decoders.
      EXPECT_LT(own, 400.0);  // of 65535
      // Closeness to the right reference could also come from frames that look alike. Requiring a
      // larger difference to the other two frames shows that index n selected the frame asked for.
      for (uint32_t other = 0; other < 3; ++other) {
        if (other == n) continue;
        EXPECT_LT(own, meanDifference(picture, reference[other])) << other;
      }
    }
    // Index 3 is the first one past a three-frame movie. The inner catch checks code and text,
    // then rethrows so that EXPECT_THROW still sees the exception and its type.
    EXPECT_THROW(
        try { quicktime::DecodeFrame(movie.handle, 3, decoded.data()); } catch (const quicktime::Error& error) {
          EXPECT_EQ(error.code(), 0);
          EXPECT_STREQ(error.what(), "Invalid frame");
          throw;
        },
        quicktime::Error);
    EXPECT_THROW(quicktime::ToTiff(movie.handle), quicktime::Error);
  }
}

// Rates are compared as integer pairs, so 24000/1001 cannot pass as a rounded 23.976 or as 24/1.
// One frame is enough, since nothing is decoded.
TEST(QtProResFrameReader, FrameRatesAreExact) {
  TestSupport::TemporaryFolder folder("lumora-qtprores");
  const std::pair<const char*, std::pair<int32_t, int32_t>> cases[] = {
      {"24000/1001", {24000, 1001}}, {"30000/1001", {30000, 1001}}, {"25/1", {25, 1}}, {"24/1", {24, 1}}};
  for (const auto& [rate, expected] : cases) {
    SCOPED_TRACE(rate);
    std::string path = makeCameraMovie(folder.file("r.mov"), {"--frames", "1", "--rate", rate});
    Movie movie(path.c_str());
    EXPECT_EQ(quicktime::GetFrameRate(movie.handle), expected);
  }
}

// Each refusal names its path and the first thing that was wrong.
TEST(QtProResFrameReader, RefusedFilesSayWhy) {
  TestSupport::TemporaryFolder folder("lumora-qtprores");
  // The length is given because the bytes start with zeros, where a plain C string would end. The
  // literal is split after \x14 because the following "f" is a hex digit and would be taken into
  // the escape. 0x14 is 20, the size of the whole atom.
  const std::string ftyp("\0\0\0\x14" "ftypqt  \0\0\0\0qt  ", 20);
  // 0x78787878 in the first reason is four "x" characters read as one number. In the last case the
  // mdat size 0x24, or 36, counts its own 8-byte header and the 28 zero bytes.
  struct Case {
    const char* name;
    std::string bytes;  // "-": no file
    std::string reason;
  } cases[] = {
      {"not-a-movie.mov", std::string(5000, 'x'), "ftyp not found (0x78787878)"},
      {"empty.mov", "", "No File Size %s"},
      {"missing.mov", "-", "Unable to open file %s (No such file or directory)"},
      {"ftyp-only.mov", ftyp, "Unable to read MoovBlock %s (failed to retrieve moov atom)"},
      {"no-moov.mov", ftyp + std::string("\0\0\0\x24mdat", 8) + std::string(28, '\0'),
       "Unable to read MoovBlock %s (failed to retrieve moov atom)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    // An empty string still creates a file of zero bytes, which is a different refusal from a file
    // that is absent.
    if (c.bytes != "-") writeWhole(path, c.bytes);
    std::string reason = c.reason;
    // Reasons without a placeholder stay as they are.
    if (const size_t at = reason.find("%s"); at != std::string::npos) reason.replace(at, 2, path);
    try {
      // Open is expected to throw. If it returns instead, the handle is closed and the failure is
      // recorded without an exception, so the catch below is not entered.
      quicktime::Close(quicktime::Open(path.c_str()));
      ADD_FAILURE() << "opened";
    } catch (const quicktime::Error& error) {
      EXPECT_EQ(error.code(), 4);
      EXPECT_EQ(std::string(error.what()), "Failed to load file at path " + path + ": " + reason);
    }
  }
}

TEST(QtProResFrameReader, AbsurdSampleTableSizesAreRefusedBeforeAllocating) {
  TestSupport::TemporaryFolder folder("lumora-qtprores");
  const std::string good = readWhole(makeCameraMovie(folder.file("good.mov"), {"--frames", "2"}));
  // The video track's sample table comes first in the movie atom.
  const size_t sizes = good.find("stsz", good.rfind("moov")) + 4 + 12;
  // One size near the top of the 32-bit range, and the smallest one that is larger than the whole
  // file.
  const uint32_t cases[] = {0xfffffff0u, uint32_t(good.size()) + 1};
  for (uint32_t size : cases) {
    SCOPED_TRACE(size);
    std::string bytes = good;
    // The 12 bytes skipped after the type are version and flags, the uniform sample size and the
    // entry count, so sizes is the entry of frame 0 and four bytes on is frame 1. The replacement
    // has the same length, so no other offset in the file moves.
    bytes.replace(sizes + 4, 4, be32(size));
    const std::string path = folder.file("absurd.mov");
    writeWhole(path, bytes);
    // Opening succeeds with the bad entry in place; the refusal comes only when that frame is
    // decoded.
    Movie movie(path.c_str());
    std::vector<uint8_t> decoded(size_t(quicktime::GetRowBytes(movie.handle)) * quicktime::GetHeight(movie.handle));
    try {
      quicktime::DecodeFrame(movie.handle, 1, decoded.data());
      FAIL() << "decoded";
    } catch (const quicktime::Error& error) {
      EXPECT_EQ(error.code(), 0);
      EXPECT_EQ(std::string(error.what()), "Frame 1 has an impossible size of " + std::to_string(size) +
                                               " bytes in a file of " + std::to_string(bytes.size()) + " bytes");
    }
    // The refusal leaves the handle usable: frame 0, whose entry was not changed, still decodes.
    EXPECT_GE(quicktime::DecodeFrame(movie.handle, 0, decoded.data()), 0);
  }
}

}  // namespace QtProResFrameReaderTests
