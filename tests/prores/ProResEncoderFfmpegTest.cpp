// Frames of our encoder from pictures Debian's ffmpeg rendered, read by ffmpeg
// (wrapped into MOV), ffprobe and mediainfo, and by our decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "ProResEncodeSupport.h"
#include "ProResFixtures.h"
#include "ProResTestSupport.h"
#include "support/ExternalProgram.h"

using namespace ProResTest;

namespace {

// Script that repacks a 16-bit ffmpeg render into the layouts sourcePicture does not get from
// ffmpeg directly.
const std::string kLayouts = std::string(LUMORA_SOURCE_DIR) + "/tests/prores/encoder_layouts.py";

// One row of the table: what to render, how to encode it and how good the result must be. Rows are
// filled by position, so a new field belongs at the end with a default, as filterChroma has.
struct SourceCase {
  // Either "32" or a code of exactly four characters; sourcePicture relies on that length.
  const char* format;
  const char* content;  // testsrc2, mandelbrot or noise
  int32_t width;
  int32_t height;
  // 2 is 4:2:2 and 3 is 4:4:4, the values the encoder parameters take.
  int32_t chroma;
  int32_t profile;
  int32_t quant;
  // 0 is progressive, 1 top field first, 2 bottom field first.
  int32_t interlace;
  bool alpha;
  double minimumPsnr;  // luma, against ffmpeg's rendering of the same content
  uint8_t filterChroma = 0;
};

// Odd sizes are rounded up, so 37x21 is rendered as 38x22 and cropped later by contentFilter.
// "noise" has no source of its own: it falls through to testsrc2, and contentFilter adds the
// noise.
std::string lavfi(const SourceCase& c) {
  const std::string size = std::to_string(c.width + c.width % 2) + "x" + std::to_string(c.height + c.height % 2);
  if (std::string(c.content) == "mandelbrot") return "mandelbrot=size=" + size + ":rate=1";
  return "testsrc2=size=" + size + ":rate=1";
}

// The sources make even sizes only: an odd one is cut from the next even one.
std::vector<std::string> contentFilter(const SourceCase& c) {
  // The fixed seed matters because the encoder's input and the PSNR reference come from separate
  // ffmpeg runs that must carry the same noise. Naming the working format first gives every run
  // the same pixels before its own output conversion.
  std::string chain =
      std::string(c.content) == "noise" ? "format=yuv444p,noise=alls=30:allf=u:all_seed=7," : "format=rgb24,";
  chain += "crop=" + std::to_string(c.width) + ":" + std::to_string(c.height) + ":0:0";
  return {"-vf", chain};
}

// Format and chroma are left out, so cases with the same content and size share their renders, the
// "ref444" reference among them. Whatever is appended must tell the outputs apart.
std::string stem(const SourceCase& c) {
  return fixtureFolder() + "/enc_" + std::string(c.content) + "_" + std::to_string(c.width) + "x" +
         std::to_string(c.height);
}

// ffmpeg renders the content once into a raw file of the given pixel format or encoder.
std::string render(const SourceCase& c, const std::string& tag, const std::vector<std::string>& output) {
  const std::string path = stem(c) + "_" + tag + ".raw";
  // A render left by an earlier run is reused as it is, so after a change to lavfi or
  // contentFilter the old files have to be deleted.
  if (std::filesystem::exists(path)) return path;
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", lavfi(c), "-frames:v", "1"};
  const std::vector<std::string> filter = contentFilter(c);
  arguments.insert(arguments.end(), filter.begin(), filter.end());
  arguments.insert(arguments.end(), output.begin(), output.end());
  // Writing under a name of this process and renaming at the end keeps a test running in parallel
  // from reading a half-written file.
  const std::string partial = path + ".part" + std::to_string(::getpid());
  arguments.push_back(partial);
  if (!runFfmpeg(arguments)) return "";
  std::filesystem::rename(partial, path);
  return path;
}

// Bytes per row including the padding a layout asks for. 'v210' packs 48 pixels into 128 bytes, so
// a width of 54 takes two groups, 256 bytes; 'r210' pads to 64 pixels, so 70 gives 512. The final
// return covers the layouts of four bytes a pixel.
int32_t rowBytesOf(const std::string& format, int32_t width) {
  if (format == "2vuy" || format == "yuvs") return (width + 1) / 2 * 4;
  if (format == "v210") return (width + 47) / 48 * 128;
  if (format == "r210") return (width + 63) / 64 * 256;
  if (format == "y416" || format == "b64a") return 8 * width;
  if (format == "v216") return (width + 1) / 2 * 8;
  if (format == "r4fl") return 16 * width;
  return 4 * width;
}

Picture sourcePicture(const SourceCase& c) {
  const std::string f = c.format;
  Picture p;
  // proResFourCC takes an array of five characters, the code and its terminator, while the table
  // holds a plain pointer, hence the cast. "32" is shorter than that and has to be sorted out
  // first; it stands for the number 32.
  p.format = f == "32" ? 32u : proResFourCC(*reinterpret_cast<const char(*)[5]>(c.format));
  p.width = c.width;
  p.height = c.height;
  p.rowBytes = rowBytesOf(f, c.width);
  std::string path;
  const std::vector<std::string> raw = {"-f", "rawvideo"};
  // Used where ffmpeg can write the layout itself. The format doubles as the file's tag, so each
  // layout has its own cached render.
  auto direct = [&](const std::vector<std::string>& how) {
    std::vector<std::string> output = how;
    output.insert(output.end(), raw.begin(), raw.end());
    return render(c, f, output);
  };
  if (f == "2vuy") path = direct({"-pix_fmt", "uyvy422"});
  else if (f == "yuvs") path = direct({"-pix_fmt", "yuyv422"});
  else if (f == "32") path = direct({"-pix_fmt", "argb"});
  else if (f == "y416") path = direct({"-pix_fmt", "ayuv64le"});
  else if (f == "v210") path = direct({"-c:v", "v210"});
  else if (f == "v408") path = direct({"-c:v", "v408"});
  else if (f == "R10k") path = direct({"-c:v", "r10k"});
  else if (f == "r210") path = direct({"-c:v", "r210"});
  else if (f == "n302") path = direct({"-c:v", "avrp"});
  else {
    // The remaining layouts are repacked from 16-bit samples: 'b64a' from big-endian RGBA, the
    // others from little-endian AYUV. The intermediate render is cached too, under its own tag.
    const bool rgb = f == "b64a";
    const std::string planes =
        rgb ? render(c, "rgba64be", {"-pix_fmt", "rgba64be", "-f", "rawvideo"}) : render(c, "ayuv64le", {"-pix_fmt", "ayuv64le", "-f", "rawvideo"});
    path = stem(c) + "_" + f + ".raw";
    const std::string partial = path + ".part" + std::to_string(::getpid());
    // Follows the same rule as render: skip when the file exists, write a partial file, and rename
    // it only once the script has succeeded.
    if (!planes.empty() && !std::filesystem::exists(path) &&
        TestSupport::runProgram({TestSupport::pythonInterpreter(), kLayouts, f, planes, std::to_string(c.width),
                                 std::to_string(c.height), partial}) == 0)
      std::filesystem::rename(partial, path);
  }
  p.bytes = readBytes(path);
  // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal form.
  // The resize below then keeps later reads inside the buffer even when the render is missing or
  // short.
  EXPECT_EQ(p.bytes.size(), size_t(p.rowBytes) * size_t(c.height)) << f << " " << path;
  p.bytes.resize(size_t(p.rowBytes) * size_t(c.height));
  return p;
}

// An alpha pattern with every 8-bit value, written into the layout's alpha.
uint32_t alphaAt(int32_t x, int32_t y) { return uint32_t((x * 7 + y * 13) % 256) * 257; }

// alphaAt repeats one byte in both halves, 128 becoming 0x8080, so the 8-bit layouts hold the
// value without loss by keeping the upper byte. Layouts without alpha are left unchanged.
void paintAlpha(Picture& p) {
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      uint8_t* row = p.bytes.data() + size_t(y) * size_t(p.rowBytes);
      const uint32_t a = alphaAt(x, y);
      switch (p.format) {
        case 32: row[4 * x] = uint8_t(a >> 8); break;
        case proResFourCC("y416"): row[8 * x] = uint8_t(a); row[8 * x + 1] = uint8_t(a >> 8); break;
        case proResFourCC("b64a"): row[8 * x] = uint8_t(a >> 8); row[8 * x + 1] = uint8_t(a); break;
        // 'v408' stores alpha in video range, 16 to 235: 128 becomes 16 + 128 * 219 / 255 = 125.
        case proResFourCC("v408"): row[4 * x + 3] = uint8_t(16 + (a >> 8) * 219 / 255); break;
        case proResFourCC("r408"):
        case proResFourCC("y408"): row[4 * x] = uint8_t(a >> 8); break;
        case proResFourCC("r4fl"): {
          const float f = float(a) / 65535.0f;
          std::memcpy(row + 16 * x, &f, 4);
          break;
        }
        default: break;
      }
    }
}

// The alpha a reader takes from the picture, as a 16-bit value.
uint32_t sourceAlpha(const Picture& p, int32_t x, int32_t y) {
  // Reads back what the picture holds instead of calling alphaAt again, since painting can lose a
  // step: in 'v408' 128 is stored as 125, which expands to 127. Call it only for layouts with
  // alpha, because the default branch takes everything else for 'r4fl'.
  const uint8_t* row = p.bytes.data() + size_t(y) * size_t(p.rowBytes);
  switch (p.format) {
    case 32:
    case proResFourCC("r408"):
    case proResFourCC("y408"): return row[4 * x] * 257u;
    case proResFourCC("v408"): {
      const int v = row[4 * x + 3];
      return uint32_t(std::clamp(int(std::floor((v - 16) * 255.0 / 219 + 0.5)), 0, 255)) * 257u;
    }
    case proResFourCC("y416"): return little16(row + 8 * x);
    case proResFourCC("b64a"): return big16(row + 8 * x);
    default: {
      float f;
      std::memcpy(&f, row + 16 * x, 4);
      return uint32_t(std::clamp(double(f) * 65535, 0.0, 65535.0) + 0.5);
    }
  }
}

// Samples of one picture, packed without row padding. An empty a means that no alpha was read, and
// the format test uses that to skip its alpha comparison.
struct Planes {
  std::vector<uint16_t> y, cb, cr, a;
};

// Planes of a raw ffmpeg picture of 16-bit samples.
Planes readPlanes(const std::string& path, int32_t width, int32_t height, int32_t chromaWidth, bool alpha) {
  const std::vector<uint8_t> raw = readBytes(path);
  Planes p;
  size_t at = 0;
  // The position carries over from one call to the next, so the calls have to follow the file's
  // plane order: Y', Cb, Cr, then alpha. A file that ends early leaves zeros in the rest, which
  // shows up as a mismatch later.
  auto take = [&](std::vector<uint16_t>& plane, size_t count) {
    plane.resize(count);
    for (size_t i = 0; i < count && at + 1 < raw.size(); ++i, at += 2) plane[i] = uint16_t(little16(&raw[at]));
  };
  take(p.y, size_t(width) * size_t(height));
  take(p.cb, size_t(chromaWidth) * size_t(height));
  take(p.cr, size_t(chromaWidth) * size_t(height));
  if (alpha) take(p.a, size_t(width) * size_t(height));
  return p;
}

// Returns plain key=value lines without section markers, which callers search for the text they
// expect. The exit status is dropped: a failed run shows up as text that is not found.
std::string probe(const std::string& movie, const std::vector<std::string>& what) {
  std::vector<std::string> command = {"ffprobe", "-v", "error"};
  command.insert(command.end(), what.begin(), what.end());
  command.insert(command.end(), {"-of", "default=nw=1", movie});
  std::string out;
  TestSupport::runProgram(command, &out);
  return out;
}

// Our 16-bit sample as the 10-bit code ffmpeg gives, which it keeps within 4..1019.
int code10(uint32_t sample) { return std::clamp(int(sample >> 6), 4, 1019); }

// The tag depends on the chroma format alone; the profile plays no part, so every 4:2:2 frame is
// wrapped as 'apch'.
const char* codecTag(const SourceCase& c) { return c.chroma == 3 ? "ap4h" : "apch"; }

// Columns follow SourceCase. caseName leaves out quant, alpha and minimumPsnr, so two rows that
// differ only in those would get the same test name and overwrite each other's files.
std::vector<SourceCase> sourceTable() {
  return {
      {"2vuy", "testsrc2", 96, 64, 2, 1, 2, 0, false, 42},
      {"2vuy", "mandelbrot", 96, 64, 2, 2, 4, 0, false, 36},
      {"2vuy", "noise", 96, 64, 2, 3, 4, 0, false, 30},
      {"2vuy", "testsrc2", 96, 64, 2, 4, 8, 0, false, 26},
      {"2vuy", "testsrc2", 96, 64, 2, 0, 1, 0, false, 42},
      {"yuvs", "testsrc2", 70, 35, 2, 1, 4, 1, false, 38},
      {"v210", "testsrc2", 100, 50, 2, 1, 2, 2, false, 42},
      {"v210", "mandelbrot", 54, 33, 2, 1, 4, 0, false, 36},
      {"v216", "testsrc2", 37, 21, 2, 1, 2, 0, false, 42},
      {"y416", "testsrc2", 96, 64, 3, 1, 2, 0, true, 42},
      {"y416", "noise", 96, 64, 2, 1, 2, 0, false, 34},
      {"v408", "testsrc2", 81, 40, 3, 2, 4, 1, true, 38},
      {"v408", "testsrc2", 48, 32, 2, 1, 4, 0, true, 38},
      {"r408", "mandelbrot", 64, 48, 3, 1, 2, 0, true, 36},
      {"y408", "testsrc2", 64, 48, 2, 1, 2, 2, true, 38},
      {"r4fl", "testsrc2", 50, 30, 3, 1, 2, 0, true, 38},
      {"32", "testsrc2", 64, 48, 3, 1, 2, 0, true, 36},
      {"32", "mandelbrot", 64, 48, 2, 1, 2, 0, false, 34},
      {"b64a", "testsrc2", 64, 48, 3, 1, 2, 1, true, 36},
      {"b64a", "noise", 64, 48, 2, 1, 2, 0, false, 30},
      {"R10k", "testsrc2", 64, 48, 3, 1, 2, 0, false, 36},
      {"r210", "mandelbrot", 70, 40, 3, 1, 2, 0, false, 34},
      {"n302", "testsrc2", 64, 48, 3, 1, 2, 0, false, 36},
      {"32", "testsrc2", 63, 40, 2, 1, 2, 0, true, 36, 1},
      {"R10k", "mandelbrot", 64, 48, 2, 1, 2, 0, false, 36, 1},
      {"b64a", "testsrc2", 64, 48, 2, 1, 2, 0, false, 36, 1},
      {"y416", "testsrc2", 65, 34, 2, 1, 2, 1, true, 38, 1},
      {"r4fl", "mandelbrot", 48, 32, 2, 1, 2, 0, false, 36, 1},
  };
}

// Picks the matrix written to the header and the one expected from ffprobe. 'r4fl' is absent
// because its samples come from the Y'CbCr render.
bool isRgb(const SourceCase& c) {
  const std::string f = c.format;
  return f == "32" || f == "b64a" || f == "R10k" || f == "r210" || f == "n302";
}

}  // namespace

namespace {

// Unique within the table: names the test and its files.
std::string caseName(const SourceCase& c) {
  const std::string format = std::string(c.format) == "32" ? "argb" : c.format;
  // Only letters, digits and underscores, as GoogleTest asks of parameterised test names. The
  // first row becomes 2vuy_testsrc2_96x64_2_p1_i0_f0.
  return format + "_" + c.content + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_" +
         std::to_string(c.chroma) + "_p" + std::to_string(c.profile) + "_i" + std::to_string(c.interlace) + "_f" +
         std::to_string(c.filterChroma);
}

// GoogleTest finds this through the argument's namespace, so it has to stay in the one that holds
// SourceCase; without it a failure would print the row as raw bytes.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << caseName(c); }

}  // namespace

class ProResEncoderFormats : public testing::TestWithParam<SourceCase> {};

// Encodes one row, then checks the frame in three steps: ffprobe must report the header's
// properties, ffmpeg's decode must agree with ours sample by sample, and ffmpeg's luma must come
// close enough to the original content.
TEST_P(ProResEncoderFormats, ReadByFfmpegAndUs) {
  {
    const SourceCase& c = GetParam();
    Picture picture = sourcePicture(c);
    if (c.alpha) paintAlpha(picture);
    // Kept to show that encoding leaves the source picture untouched.
    const std::vector<uint8_t> before = picture.bytes;
    ProResEncodeParams params = encodeParams(c.chroma, c.profile, c.quant);
    params.interlaceMode = c.interlace;
    params.encodeAlpha = c.alpha;
    // ffmpeg renders RGB content into Y'CbCr with the BT.601 matrix; ours follows the header.
    params.matrixCoefficients = isRgb(c) ? 6 : 1;
    const Encoded e = encodePicture(picture, params, 3, c.filterChroma);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(picture.bytes, before);

    const std::string name = fixtureFolder() + "/ours_" + caseName(c);
    writeBytes(name + ".prores", e.frame);
    // The bare frame is read as a single image with the codec named explicitly, then copied into
    // MOV without decoding, so the later steps read the encoder's own bytes.
    ASSERT_TRUE(runFfmpeg({"-f", "image2", "-c:v", "prores", "-i", name + ".prores", "-c:v", "copy", "-tag:v",
                           codecTag(c), name + ".mov"}));
    const std::string stream =
        probe(name + ".mov", {"-show_entries", "stream=codec_name,pix_fmt,color_space,color_primaries,color_transfer"});
    // ffmpeg reports 10 bits for 4:2:2 and 12 for 4:4:4, so a 4:4:4 row with alpha expects
    // yuva444p12le.
    const std::string pixFmt = std::string(c.alpha ? "yuva" : "yuv") + (c.chroma == 2 ? "422p10le" : "444p12le");
    EXPECT_NE(stream.find("pix_fmt=" + pixFmt), std::string::npos) << stream;
    EXPECT_NE(stream.find(isRgb(c) ? "color_space=smpte170m" : "color_space=bt709"), std::string::npos) << stream;
    EXPECT_NE(stream.find("color_primaries=bt709"), std::string::npos) << stream;
    const std::string frame = probe(name + ".mov", {"-show_frames", "-show_entries", "frame=interlaced_frame,top_field_first"});
    EXPECT_NE(frame.find(c.interlace ? "interlaced_frame=1" : "interlaced_frame=0"), std::string::npos) << frame;
    if (c.interlace) {
      EXPECT_NE(frame.find(c.interlace == 1 ? "top_field_first=1" : "top_field_first=0"), std::string::npos) << frame;
    }

    const std::string decodedFormat = std::string(c.alpha ? "yuva" : "yuv") + (c.chroma == 2 ? "422p16le" : "444p16le");
    ASSERT_TRUE(runFfmpeg({"-i", name + ".mov", "-f", "rawvideo", "-pix_fmt", decodedFormat, name + ".yuv"}));
    // An odd width still has a chroma sample for its last column: 37 pixels give 19.
    const int32_t chromaWidth = c.chroma == 2 ? (c.width + 1) / 2 : c.width;
    const Planes theirs = readPlanes(name + ".yuv", c.width, c.height, chromaWidth, c.alpha);

    // Our decode: 'v216' for 4:2:2, 'y416' for 4:4:4; both against ffmpeg's in 10-bit codes.
    const uint32_t ourFormat = c.chroma == 2 ? proResFourCC("v216") : proResFourCC("y416");
    const Decoded ours = decodeFrame(e.frame, ourFormat, c.width, c.height);
    // On success the decoder's status is the number of bytes it consumed, which must be the whole
    // frame.
    ASSERT_EQ(ours.status, int32_t(e.frame.size()));
    int worst = 0;
    std::vector<double> ourLuma, theirLuma;
    for (int32_t y = 0; y < c.height; ++y) {
      const uint8_t* row = ours.bytes.data() + size_t(y) * size_t(ours.rowBytes);
      for (int32_t x = 0; x < c.width; ++x) {
        uint32_t oy, ocb, ocr;
        if (c.chroma == 2) {
          // 'v216' keeps two pixels in eight bytes as Cb, Y'0, Cr, Y'1. For x = 5 the pair starts
          // at byte 16 and the luma lies 2 + 4 = 6 bytes into it.
          const uint8_t* pair = row + 8 * (x / 2);
          oy = little16(pair + 2 + 4 * (x & 1));
          ocb = little16(pair);
          ocr = little16(pair + 4);
        } else {
          // 'y416' has alpha in the first two bytes of each pixel, then Y', Cb and Cr.
          oy = little16(row + 8 * x + 2);
          ocb = little16(row + 8 * x + 4);
          ocr = little16(row + 8 * x + 6);
        }
        // ffmpeg's planes are packed tightly, so they are indexed by width, while our rows are
        // stepped by rowBytes.
        const size_t at = size_t(y) * size_t(c.width) + size_t(x);
        const size_t chromaAt = size_t(y) * size_t(chromaWidth) + size_t(c.chroma == 2 ? x / 2 : x);
        worst = std::max({worst, std::abs(code10(oy) - int(theirs.y[at] >> 6)),
                          std::abs(code10(ocb) - int(theirs.cb[chromaAt] >> 6)),
                          std::abs(code10(ocr) - int(theirs.cr[chromaAt] >> 6))});
        ourLuma.push_back(oy);
        theirLuma.push_back(theirs.y[at]);
        if (!theirs.a.empty()) {
          // ffmpeg keeps 10 bits of alpha in 4:2:2 and 12 in 4:4:4: equal after depth scaling.
          const int shift = c.chroma == 2 ? 6 : 4;
          EXPECT_NEAR(int(theirs.a[at] >> shift), int(sourceAlpha(picture, x, y) >> shift), 1) << x << "," << y;
        }
        // Our decoder must return 4:4:4 alpha exactly, to all 16 bits. 'v216' has no alpha, so for
        // 4:2:2 rows ffmpeg's comparison above is the only check.
        if (c.alpha && c.chroma == 3) {
          ASSERT_EQ(little16(row + 8 * x), sourceAlpha(picture, x, y)) << x << "," << y;
        }
      }
    }
    // Leaves room for two decoders that round differently; a wrongly decoded block would differ by
    // far more.
    EXPECT_LE(worst, 2);

    // Against ffmpeg's own rendering of the content at 16 bits.
    const std::string reference = render(c, "ref444", {"-pix_fmt", "yuv444p16le", "-f", "rawvideo"});
    const Planes source = readPlanes(reference, c.width, c.height, c.width, false);
    std::vector<double> sourceLuma(source.y.begin(), source.y.end());
    // Scores ffmpeg's decode of our frame, so an error shared by our encoder and decoder cannot
    // hide here.
    const double ourPsnr = psnr(sourceLuma, theirLuma, 65535);
    std::printf("%-5s %-10s %3dx%-3d chroma %d filter %d profile %d q %3d interlace %d alpha %d: %6d bytes, "
                "ffmpeg vs ours max %d codes, luma PSNR %.2f dB\n",
                c.format, c.content, c.width, c.height, c.chroma, c.filterChroma, c.profile, c.quant, c.interlace, c.alpha ? 1 : 0,
                int(e.frame.size()), worst, ourPsnr);
    EXPECT_GT(ourPsnr, c.minimumPsnr);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ProResEncoderFormats, testing::ValuesIn(sourceTable()),
                         [](const testing::TestParamInfo<SourceCase>& info) { return caseName(info.param); });

TEST(ProResEncoderFfmpeg, MediainfoReadsTheHeader) {
  // Supplies the picture and the file name only. The encoder parameters below are written out
  // separately, so the two have to be changed together.
  const SourceCase c{"y416", "testsrc2", 96, 64, 3, 1, 2, 2, true, 0};
  Picture picture = sourcePicture(c);
  paintAlpha(picture);
  ProResEncodeParams params = encodeParams(3, 1, 2);
  params.interlaceMode = 2;
  params.encodeAlpha = 1;
  const Encoded e = encodePicture(picture, params);
  ASSERT_EQ(e.status, 0);
  const std::string name = stem(c) + "_mediainfo";
  writeBytes(name + ".prores", e.frame);
  ASSERT_TRUE(runFfmpeg({"-f", "image2", "-c:v", "prores", "-i", name + ".prores", "-c:v", "copy", "-tag:v", "ap4h",
                         name + ".mov"}));
  std::string out;
  ASSERT_EQ(TestSupport::runProgram({"mediainfo", name + ".mov"}, &out), 0);
  EXPECT_NE(out.find("4:4:4"), std::string::npos) << out;
  EXPECT_NE(out.find("Bottom Field First"), std::string::npos) << out;
  EXPECT_NE(out.find("BT.709"), std::string::npos) << out;
}

// Our profiles are defined by their luma matrices: 1 to 4 are those prores_ks
// writes for hq, standard, lt and proxy; 0 is finer still.
TEST(ProResEncoderFfmpeg, PsnrBesideProresKsAtTheSameSize) {
  // The first three fields set up our encode; ksProfile is the prores_ks profile to run beside it,
  // counted the other way round: 3 is hq and 0 proxy. Our profile 0 has no counterpart and is set
  // beside hq as well.
  struct Row {
    const char* content;
    int32_t profile;
    int32_t quant;
    int32_t ksProfile;
  };
  const Row rows[] = {{"testsrc2", 0, 2, 3}, {"testsrc2", 1, 4, 3}, {"mandelbrot", 1, 8, 3},
                      {"noise", 2, 6, 2},    {"testsrc2", 3, 8, 1}, {"noise", 4, 12, 0}};
  for (const Row& row : rows) {
    const SourceCase c{"2vuy", row.content, 128, 96, 2, row.profile, row.quant, 0, false, 0};
    const Picture picture = sourcePicture(c);
    const Encoded e = encodePicture(picture, encodeParams(2, row.profile, row.quant), 2);
    ASSERT_EQ(e.status, 0);
    // Profile and quantiser are part of the name because several rows share content and size, and
    // with them the stem.
    const std::string name = stem(c) + "_p" + std::to_string(row.profile) + "_q" + std::to_string(row.quant);
    writeBytes(name + ".prores", e.frame);
    ASSERT_TRUE(runFfmpeg({"-f", "image2", "-c:v", "prores", "-i", name + ".prores", "-f", "rawvideo", "-pix_fmt",
                           "yuv444p16le", name + "_ours.yuv"}));
    const int32_t macroblocks = (128 / 16) * (96 / 16);
    // Turns our frame size into the rate prores_ks is asked for. With 8 * 6 = 48 macroblocks, a
    // frame of 6000 bytes gives 48000 / 48 = 1000 bits each. Above 49152 bytes the upper limit
    // holds, and the two sizes may drift apart.
    const int32_t bitsPerMb = std::clamp(int32_t(e.frame.size()) * 8 / macroblocks, 128, 8192);
    std::vector<std::string> ks = {"-f", "lavfi", "-i", lavfi(c), "-frames:v", "1"};
    const std::vector<std::string> filter = contentFilter(c);
    ks.insert(ks.end(), filter.begin(), filter.end());
    // prores_ks takes the content straight from the filter chain at 10 bits, while our encoder
    // starts from the 8-bit '2vuy' render.
    ks.insert(ks.end(), {"-pix_fmt", "yuv422p10le", "-c:v", "prores_ks", "-profile:v", std::to_string(row.ksProfile),
                         "-bits_per_mb", std::to_string(bitsPerMb), name + "_ks.mov"});
    ASSERT_TRUE(runFfmpeg(ks));
    // Pulls the bare frame out of the movie so that the printed size leaves out the container and
    // compares with ours.
    ASSERT_TRUE(runFfmpeg({"-i", name + "_ks.mov", "-c:v", "copy", "-f", "image2", "-update", "1", name + "_ks.prores"}));
    ASSERT_TRUE(runFfmpeg({"-i", name + "_ks.mov", "-f", "rawvideo", "-pix_fmt", "yuv444p16le", name + "_ks.yuv"}));
    const Planes reference =
        readPlanes(render(c, "ref444", {"-pix_fmt", "yuv444p16le", "-f", "rawvideo"}), 128, 96, 128, false);
    // The chroma width equals the luma width because both decodes were written as 4:4:4; only the
    // luma is scored.
    const Planes ours = readPlanes(name + "_ours.yuv", 128, 96, 128, false);
    const Planes theirs = readPlanes(name + "_ks.yuv", 128, 96, 128, false);
    const std::vector<double> ref(reference.y.begin(), reference.y.end());
    const double ourPsnr = psnr(ref, std::vector<double>(ours.y.begin(), ours.y.end()), 65535);
    const double ksPsnr = psnr(ref, std::vector<double>(theirs.y.begin(), theirs.y.end()), 65535);
    std::printf("%-10s profile %d q %2d: ours %6zu bytes %.2f dB; prores_ks profile %d %6zu bytes %.2f dB\n",
                row.content, row.profile, row.quant, e.frame.size(), ourPsnr, row.ksProfile,
                readBytes(name + "_ks.prores").size(), ksPsnr);
    // Only our own quality has a floor. The prores_ks figures are printed for comparison and
    // cannot fail the test.
    EXPECT_GT(ourPsnr, 25);
  }
}
