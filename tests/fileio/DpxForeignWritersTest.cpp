// DPX files as ImageMagick, FFmpeg and OpenImageIO write them, read as the
// writer's own tools read them: 8-bit packing 1, luma, and lines padded to a
// 32-bit word (7 pixels wide, so that no line of 8- or 16-bit RGB or luma
// fills whole words).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "base/ErrorValue.h"
#include "metadata/MetaDatumMap.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/fileio/DpxTestFiles.h"

using namespace DpxTestFiles;
using namespace TestSupport;

namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 3;

std::vector<uint16_t> littleEndianSamples(const std::string& bytes) {
  std::vector<uint16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  return samples;
}

// A reader's decode at the file's own depth: samples of `channels` a pixel.
struct Reference {
  std::vector<uint16_t> samples;
  int channels = 0;
  int maximum = 0;
};

// FFmpeg's decodes of several files in one run, each in the file's own
// pixel format so that no conversion stands between its reading and ours;
// a pixel format of null leaves that file out.
std::vector<Reference> ffmpegDecodes(const std::vector<std::pair<std::string, const char*>>& files) {
  std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y"};
  for (const auto& [dpx, format] : files)
    if (format != nullptr) command.insert(command.end(), {"-i", dpx});
  int input = 0;
  for (const auto& [dpx, format] : files) {
    if (format == nullptr) continue;
    command.insert(command.end(), {"-map", std::to_string(input++), "-f", "rawvideo", "-pix_fmt", format, dpx + ".raw"});
  }
  EXPECT_EQ(runProgram(command), 0);
  std::vector<Reference> references;
  for (const auto& [dpx, pixelFormat] : files) {
    Reference reference;
    if (pixelFormat != nullptr) {
      const std::string format = pixelFormat;
      const std::string bytes = readFile(dpx + ".raw");
      const bool wide = format.find("le") != std::string::npos;
      if (wide) reference.samples = littleEndianSamples(bytes);
      else
        for (char byte : bytes) reference.samples.push_back(static_cast<uint8_t>(byte));
      reference.channels = format.rfind("gray", 0) == 0 ? 1 : format.rfind("rgba", 0) == 0 ? 4 : 3;
      reference.maximum = format == "gray10le" ? 1023 : wide ? 65535 : 255;
    }
    references.push_back(reference);
  }
  return references;
}

// OpenImageIO's decode of its packed 10-bit luma, which FFmpeg does not
// read: the 16-bit values of its pixel dump brought back to 10-bit codes.
Reference openImageIoDecode(const std::string& dpx) {
  std::string dump;
  EXPECT_EQ(runProgram({"oiiotool", "--dumpdata", dpx}, &dump), 0);
  Reference reference{{}, 1, 1023};
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find("): ");
    if (line.find("Pixel (") == std::string::npos || colon == std::string::npos) continue;
    const int value = std::stoi(line.substr(colon + 3));
    reference.samples.push_back(static_cast<uint16_t>(std::lround(value * 1023.0 / 65535.0)));
  }
  return reference;
}

// Random big-endian 16-bit pixels of the given channels as a raw file.
std::string randomPixels(const TemporaryFolder& folder, int channels) {
  std::mt19937 random(static_cast<unsigned>(channels));
  std::string bytes;
  for (int i = 0; i < kWidth * kHeight * channels; ++i) {
    const auto value = static_cast<uint16_t>(random());
    bytes += {static_cast<char>(value >> 8), static_cast<char>(value)};
  }
  const std::string raw = folder.file("pixels" + std::to_string(channels) + ".raw");
  writeFile(raw, bytes);
  return raw;
}

std::vector<std::string> imageMagick(const TemporaryFolder& folder, const std::string& channels, const char* depth) {
  const std::string raw = randomPixels(folder, channels == "gray" ? 1 : static_cast<int>(channels.size()));
  return {"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-depth", "16",
          channels + ":" + raw, "-depth", depth};
}

std::vector<std::string> ffmpeg(const char* pixelFormat) {
  return {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=7x3", "-frames:v", "1", "-pix_fmt",
          pixelFormat};
}

// OpenImageIO's arguments for one file; all its files are made in one run,
// as each start of oiiotool costs more than a second.
std::vector<std::string> openImageIo(const char* channels, const char* type) {
  return {"--pattern", "noise:type=uniform", "7x3", channels, "-d", type, "-o"};
}

}  // namespace

TEST(DpxForeignWriters, ReadAsTheirWritersReadThem) {
  TemporaryFolder folder;
  struct Case {
    const char* name;
    std::vector<std::string> write;  // the output path is appended
    const char* ffmpegFormat;        // FFmpeg's reading; null: OpenImageIO's
    int descriptor, bits, packing;
    int lineBytes;  // as the file holds them
  } cases[] = {
      {"imagemagick rgb8", imageMagick(folder, "rgb", "8"), "rgb24", 50, 8, 0, 24},
      {"ffmpeg rgb8", ffmpeg("rgb24"), "rgb24", 50, 8, 0, 24},
      {"openimageio rgb8", openImageIo("3", "uint8"), "rgb24", 50, 8, 1, 21},
      {"openimageio rgba8", openImageIo("4", "uint8"), "rgba", 51, 8, 1, 28},
      {"ffmpeg rgb16", ffmpeg("rgb48be"), "rgb48le", 50, 16, 0, 44},
      {"imagemagick luma8", imageMagick(folder, "gray", "8"), "gray", 6, 8, 0, 8},
      {"openimageio luma8", openImageIo("1", "uint8"), "gray", 6, 8, 1, 7},
      {"imagemagick luma10", imageMagick(folder, "gray", "10"), "gray10le", 6, 10, 1, 12},
      {"openimageio luma10", openImageIo("1", "uint10"), nullptr, 6, 10, 0, 12},
      {"imagemagick luma16", imageMagick(folder, "gray", "16"), "gray16le", 6, 16, 0, 14},
      {"ffmpeg luma16", ffmpeg("gray16be"), "gray16le", 6, 16, 0, 16},
  };
  std::vector<std::pair<std::string, const char*>> files;
  std::vector<std::string> openImageIoRun = {"oiiotool"};
  for (Case& c : cases) {
    const std::string dpx = folder.file("case" + std::to_string(files.size()) + ".dpx");
    files.emplace_back(dpx, c.ffmpegFormat);
    c.write.push_back(dpx);
    if (c.write.front() == "--pattern") openImageIoRun.insert(openImageIoRun.end(), c.write.begin(), c.write.end());
    else ASSERT_EQ(runProgram(c.write), 0) << c.name;
  }
  ASSERT_EQ(runProgram(openImageIoRun), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& dpx = c.write.back();
    // The file is the kind the case names.
    const std::string bytes = readFile(dpx);
    ASSERT_GT(bytes.size(), 820u);
    const bool big = bytes.substr(0, 4) == "SDPX";
    auto field16 = [&](size_t at) {
      return big ? uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]) : uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at]);
    };
    auto field32 = [&](size_t at) {
      return big ? uint32_t(field16(at)) << 16 | field16(at + 2) : uint32_t(field16(at + 2)) << 16 | field16(at);
    };
    EXPECT_EQ(uint8_t(bytes[800]), c.descriptor);
    EXPECT_EQ(uint8_t(bytes[803]), c.bits);
    EXPECT_EQ(field16(804), c.packing);
    EXPECT_EQ(bytes.size() - field32(808), size_t(c.lineBytes) * kHeight);
  }
  std::vector<Reference> references = ffmpegDecodes(files);
  for (size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    const std::string& dpx = files[k].first;
    const Reference reference = files[k].second != nullptr ? references[k] : openImageIoDecode(dpx);
    ASSERT_EQ(reference.samples.size(), size_t(kWidth) * kHeight * size_t(reference.channels));
    Tobel::img<unsigned short> image;
    MetaDatumMap meta;
    const ErrorValue result = readLikePlayer(dpx, image, meta);
    if (result.isError) {
      ADD_FAILURE() << result.message;
      continue;
    }
    ASSERT_EQ(image.dx(), kWidth);
    ASSERT_EQ(image.dy(), kHeight);
    // Our planes hold 16-bit values; at the file's depth they are its codes.
    int mismatches = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int p = 0; p < 3; ++p) {
          const long ours = std::lround(image[p].line(y)[x] * double(reference.maximum) / 65535.0);
          const size_t pixel = size_t(y) * kWidth + size_t(x);
          const long theirs = reference.samples[pixel * size_t(reference.channels) + (reference.channels == 1 ? 0 : p)];
          if (ours != theirs && ++mismatches <= 3)
            ADD_FAILURE() << "(" << x << "," << y << ") plane " << p << ": " << ours << " != " << theirs;
        }
    EXPECT_EQ(mismatches, 0);
  }
}
