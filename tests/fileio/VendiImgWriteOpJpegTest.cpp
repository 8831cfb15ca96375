/*
 * Checks the JPEG writing code against the cjpeg and djpeg command line programs, which have to be
 * runnable for these tests to pass. Noise images go through the writer, the same 8-bit values go
 * through cjpeg as a PPM, and djpeg decodes both files so that pixels are compared rather than
 * file bytes. Other tests cover the refusal messages, and a write stopped by a file size limit in
 * a forked child. Seeds are fixed, so a failure repeats with the same samples.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/JpegFileWriter.h"
#include "fileio/VendiImgWriteOpJpeg.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using namespace TestSupport;
using Tobel::VendiImgWriteOpJpeg;

namespace {

// The static allocator outlives this call, so it still exists while the returned image is used and
// destroyed. The cast keeps the low 16 bits of a 32-bit random number, so samples cover 0..65535.
Tobel::img<unsigned short> randomJpegSource(int planes, int height, int width, unsigned seed) {
  static Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> image(planes, height, width, Tobel::Alignment(), allocator);
  std::mt19937 random(seed);
  for (int c = 0; c < planes; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image[c].line(y)[x] = static_cast<unsigned short>(random());
  return image;
}

// The high bytes of planes 0..2 (plane 0 thrice for grey) as a binary PPM.
std::string ppmOfHighBytes(const Tobel::img<unsigned short>& image) {
  const int h = image.dy(), w = image.dx();
  // PPM wants the width first: a 19 line by 23 column image starts "P6\n23 19\n255\n", followed by
  // 23 * 19 * 3 = 1311 sample bytes.
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) ppm += static_cast<char>(image[image.dc() == 1 ? 0 : c].line(y)[x] >> 8);
  return ppm;
}

// The returned text includes the PNM header, so comparing two results also compares size and
// channel count. A failing djpeg is recorded with EXPECT because gtest's ASSERT macros need a
// function returning void.
std::string decoded(const std::string& jpeg) {
  std::string pixels;
  EXPECT_EQ(runProgram({"djpeg", "-pnm", jpeg}, &pixels), 0) << jpeg;
  return pixels;
}

}  // namespace

TEST(VendiImgWriteOpJpeg, DecodesAsCjpegEncodesTheHighBytes) {
  TemporaryFolder folder("lumora-jpeg");
  // Quality 90 sits on the boundary of the chroma rule below, and 0 and 100 are the ends of the
  // accepted range. The 19 by 23 size is no multiple of the 8 sample JPEG block, so partly filled
  // edge blocks are covered too.
  const struct {
    int planes, quality;
  } cases[] = {{1, 90}, {3, 100}, {4, 75}, {3, 0}};
  int n = 0;
  for (const auto& c : cases) {
    const Tobel::img<unsigned short> image = randomJpegSource(c.planes, 19, 23, 17 + n);
    VendiImgWriteOpJpeg op(&image);
    ASSERT_FALSE(op.setQuality(c.quality).isError);
    // The name has no extension; the result is read back as name + ".jpg". Raising n here also
    // gives the next image a new seed.
    const std::string name = folder.file("shot" + std::to_string(n++));
    const ErrorValue result = op.write(name);
    ASSERT_FALSE(result.isError) << result.message;
    const std::string ppm = name + ".ppm";
    writeFile(ppm, ppmOfHighBytes(image));
    const std::string reference = name + ".ref.jpg";
    // From quality 90 on the writer keeps the chroma at full resolution.
    std::vector<std::string> cjpeg = {"cjpeg", "-quality", std::to_string(c.quality)};
    if (c.quality >= 90) cjpeg.insert(cjpeg.end(), {"-sample", "1x1"});
    cjpeg.insert(cjpeg.end(), {"-outfile", reference, ppm});
    ASSERT_EQ(runProgram(cjpeg), 0);
    EXPECT_EQ(decoded(name + ".jpg"), decoded(reference)) << c.planes << " planes, quality " << c.quality;
  }
  // rfind with position 0 can match at the start alone, so this is a prefix test: no temporary
  // file may remain beside the pictures.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".lumora-jpeg", 0), std::string::npos) << entry.path();
}

TEST(VendiImgWriteOpJpeg, RefusalsGiveTheirMessagesAndLeaveNoFile) {
  TemporaryFolder folder("lumora-jpeg-refusals");
  const Tobel::img<unsigned short> two = randomJpegSource(2, 4, 4, 1);
  // A default constructed image has no planes, hence the (0) in the message expected below.
  const Tobel::img<unsigned short> none;
  VendiImgWriteOpJpeg twoPlanes(&two), noPlanes(&none);
  ErrorValue result = twoPlanes.write(folder.file("two"));
  EXPECT_NE(result.message.find("unsupported number of channels for JPEG (2)."), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("failed to write JPEG file '"), std::string::npos) << result.message;
  result = noPlanes.write(folder.file("none"));
  EXPECT_NE(result.message.find("unsupported number of channels for JPEG (0)."), std::string::npos) << result.message;
  for (int level : {101, -1}) {
    result = twoPlanes.setQuality(level);
    EXPECT_EQ(result.message, "Invalid Jpeg quality level " + std::to_string(level) + " (must be in 0..100)");
  }
  JpegFileWriter writer;
  EXPECT_TRUE(writer.setQuality(101).isError);
  const auto lines = two[0].getLinePointers();
  // The writer has not been opened yet, and that must be reported before anything else.
  EXPECT_EQ(writer.writeFromPlanes16(lines.get(), lines.get(), lines.get(), 4, 4, nullptr, nullptr, nullptr, 0).message,
            "no open file");
  ASSERT_FALSE(writer.open(folder.file("luts.jpg"), "wb").isError);
  // One entry short: a 16-bit sample of 65535 would index past the end. The first two cases have
  // this wrong size as well, yet expect "partial luts", so missing tables are reported ahead of
  // the size.
  std::vector<uint8_t> table(65535);
  const struct {
    const uint8_t *r, *g, *b;
    const char* message;
  } luts[] = {{table.data(), nullptr, nullptr, "partial luts"},
              {table.data(), table.data(), nullptr, "partial luts"},
              {table.data(), table.data(), table.data(),
               "lut of size 65535 is not suitable to convert 16bit data to linear data"}};
  for (const auto& l : luts)
    EXPECT_EQ(writer.writeFromPlanes16(lines.get(), lines.get(), lines.get(), 4, 4, l.r, l.g, l.b, 65535).message,
              l.message);
  // Closing after refused writes must succeed and still leave no luts.jpg behind.
  EXPECT_FALSE(writer.close().isError);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(VendiImgWriteOpJpeg, WriteCutShortKeepsTheExistingFile) {
  TemporaryFolder folder("lumora-jpeg-cut");
  const std::string target = folder.file("keep.jpg");
  writeFile(target, "the picture the user had");
  const Tobel::img<unsigned short> image = randomJpegSource(3, 256, 256, 5);
  // The limit is set up in the child, so the parent can go on writing files and reports. The image
  // is made before the fork, and its noise compresses far too badly to fit into 1000 bytes.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileSizeLimit limit(1000);
    VendiImgWriteOpJpeg op(&image);
    const ErrorValue result = op.write(target);
    // _exit skips destructors, so the child does not remove the folder the parent still inspects.
    // The exit status carries the verdict, as a gtest failure recorded in the child would not
    // reach the parent.
    _exit(result.isError && result.message.find("jpeg error writting file") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal instead of a reported error fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(target), "the picture the user had");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
}

// Each kind of row source (16-bit planes through tables, packed 10-bit DPX
// words with and without tables, interleaved 16-bit pixels) encodes the
// 8-bit values the test works out itself, as cjpeg encodes them.
TEST(VendiImgWriteOpJpeg, EveryRowSourceEncodesItsBytesAsCjpegDoes) {
  TemporaryFolder folder("lumora-jpeg-rows");
  constexpr int kHeight = 11, kWidth = 13;
  std::mt19937 random(5);
  std::vector<uint16_t> planes[3];
  std::vector<uint32_t> words(kHeight * kWidth);
  std::vector<uint16_t> interleaved(kHeight * kWidth * 3);
  for (auto& plane : planes) {
    plane.resize(kHeight * kWidth);
    for (uint16_t& sample : plane) sample = static_cast<uint16_t>(random());
  }
  for (uint32_t& word : words) word = static_cast<uint32_t>(random());
  for (uint16_t& sample : interleaved) sample = static_cast<uint16_t>(random());
  std::vector<uint8_t> byteTables[3];
  std::vector<uint32_t> wordTables[3];
  for (int c = 0; c < 3; ++c) {
    byteTables[c].resize(65536);
    // The factors 3, 4 and 5 make swapped tables visible. The cast wraps: for i = 40000 the
    // shifted values 234, 312 and 390 become 234, 56 and 134.
    for (int i = 0; i < 65536; ++i) byteTables[c][i] = static_cast<uint8_t>((i * (c + 3)) >> 9);
    wordTables[c].resize(1024);
    // Falls as the code rises and stays within 16 bits: code 0 gives 65472 + c, whose high byte is
    // 255, and code 1000 gives 1472 + c, whose high byte is 5.
    for (int i = 0; i < 1024; ++i) wordTables[c][i] = static_cast<uint32_t>((1023 - i) * 64 + c);
  }
  // The stride counts elements, not bytes. The rows point into the vectors, which must not be
  // resized afterwards.
  const auto rowsOf = [](auto& samples, int stride) {
    std::vector<decltype(samples.data())> rows;
    for (int y = 0; y < kHeight; ++y) rows.push_back(samples.data() + static_cast<ptrdiff_t>(y) * stride);
    return rows;
  };
  const auto planeRows = [&](int c) { return rowsOf(planes[c], kWidth); };
  const auto r = planeRows(0), g = planeRows(1), b = planeRows(2);
  const auto wordRows = rowsOf(words, kWidth);
  const auto pixelRows = rowsOf(interleaved, kWidth * 3);
  // Channels sit at bits 22, 12 and 2, and the lowest two bits are ignored. 0x80100010 holds 512,
  // 256 and 4, which become 128, 64 and 1 without tables.
  const auto code = [&](size_t i, int c) { return words[i] >> (22 - 10 * c) & 0x3FFu; };

  // write feeds one row source to an open writer; value works out the expected byte for pixel i,
  // counted row by row, and channel c.
  const struct Case {
    const char* name;
    std::function<ErrorValue(JpegFileWriter&)> write;
    std::function<uint8_t(size_t, int)> value;
  } cases[] = {
      {"planes through tables",
       [&](JpegFileWriter& w) {
         return w.writeFromPlanes16(r.data(), g.data(), b.data(), kHeight, kWidth, byteTables[0].data(),
                                    byteTables[1].data(), byteTables[2].data(), 65536);
       },
       [&](size_t i, int c) { return byteTables[c][planes[c][i]]; }},
      {"dpx words",
       [&](JpegFileWriter& w) {
         return w.writeFromDpx10Bit(wordRows.data(), kHeight, kWidth, 2, nullptr, nullptr, nullptr, 0);
       },
       [&](size_t i, int c) { return static_cast<uint8_t>(code(i, c) >> 2); }},
      {"dpx words through tables",
       [&](JpegFileWriter& w) {
         return w.writeFromDpx10Bit(wordRows.data(), kHeight, kWidth, 8, wordTables[0].data(), wordTables[1].data(),
                                    wordTables[2].data(), 1024);
       },
       [&](size_t i, int c) { return static_cast<uint8_t>(wordTables[c][code(i, c)] >> 8); }},
      {"interleaved pixels",
       [&](JpegFileWriter& w) { return w.writeFromRgb16(pixelRows.data(), kHeight, kWidth); },
       [&](size_t i, int c) { return static_cast<uint8_t>(interleaved[3 * i + c] >> 8); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = folder.file("rows" + std::to_string(n++));
    {
      JpegFileWriter writer;
      ASSERT_FALSE(writer.open(name + ".jpg", "wb").isError);
      ASSERT_FALSE(writer.setQuality(100).isError);
      const ErrorValue result = c.write(writer);
      ASSERT_FALSE(result.isError) << result.message;
      // The file has to be closed before djpeg reads it below.
      ASSERT_FALSE(writer.close().isError);
    }
    std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    for (size_t i = 0; i < size_t{kHeight} * kWidth; ++i)
      for (int channel = 0; channel < 3; ++channel) ppm += static_cast<char>(c.value(i, channel));
    writeFile(name + ".ppm", ppm);
    // Quality 100 falls under the writer's full resolution chroma rule, so the reference needs 1x1
    // sampling to match.
    ASSERT_EQ(runProgram({"cjpeg", "-quality", "100", "-sample", "1x1", "-outfile", name + ".ref.jpg", name + ".ppm"}),
              0);
    EXPECT_EQ(decoded(name + ".jpg"), decoded(name + ".ref.jpg"));
  }
}
