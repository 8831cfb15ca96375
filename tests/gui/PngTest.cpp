/*
 * Builds small PNG files with ImageMagick or byte by byte and checks how they are decoded,
 * uploaded as textures and refused. The decoding tests compare three results for one file: the
 * pixels from Gui::PngDecoder, ImageMagick's raw pixels, and the bytes read back from the texture
 * of a Gui::Png. ImageMagick's rows run from the top, while a decode with a false last argument
 * gives them from the bottom, so one side is reversed before comparing. The failure tests compare
 * exact messages and then check what the object still holds.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlObjectFixture.h"
#include "base/ErrorValue.h"
#include "gui/Png.h"
#include "gui/PngDecoder.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/ThrownMessage.h"

namespace {

using GuiTest::convert;

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// ImageMagick's own decoding, top row first.
std::string decodedByImageMagick(const std::string& path, const char* layout) {
  std::string pixels;
  // The layout names the raw output format, and ":-" sends it to standard output, where it lands
  // in pixels. Depth 8 makes every channel one byte, so a 16-bit source can be compared with the
  // decoder's bytes as well.
  EXPECT_EQ(TestSupport::runProgram({"convert", path, "-depth", "8", std::string(layout) + ":-"}, &pixels), 0);
  return pixels;
}

// Walks the rows from last to first. For a 5x3 RGB image, rowBytes is 15 and the pieces are taken
// at offsets 30, 15 and 0. rowBytes must not be zero, and a partial row at the end would be
// dropped.
std::string rowsReversed(const std::string& pixels, size_t rowBytes) {
  std::string reversed;
  for (size_t row = pixels.size() / rowBytes; row > 0; --row) reversed += pixels.substr((row - 1) * rowBytes, rowBytes);
  return reversed;
}

class PngTest : public GuiTest::GlObjectTest {
 protected:
  // The path goes last because convert takes its output file there. The check is an EXPECT because
  // ASSERT macros need a function that returns void, so after a failed conversion the caller still
  // gets the path.
  std::string make(const std::string& name, const std::vector<std::string>& arguments) {
    const std::string path = mFolder->file(name);
    std::vector<std::string> command = arguments;
    command.push_back(path);
    EXPECT_TRUE(convert(command));
    return path;
  }
};

// One image to generate, with the number of channels the decoder must report. The palette image
// has transparent pixels and is expected to expand to four channels.
struct Kind {
  const char* name;
  std::vector<std::string> arguments;
  int colorPlanes;
};

TEST_F(PngTest, DecodesTheKindsItSupportsLikeImageMagick) {
  const std::vector<Kind> kinds = {
      {"rgba.png", {"-size", "7x4", "gradient:rgba(255,0,0,0.2)-rgba(0,0,255,1)", "-define", "png:format=png32"}, 4},
      {"odd-rgb.png", {"-size", "5x3", "gradient:red-blue", "-define", "png:format=png24"}, 3},
      {"palette.png",
       {"-size", "6x2", "xc:red", "-fill", "blue", "-draw", "point 1,0", "-alpha", "set", "-region", "2x1+3+1",
        "-alpha", "transparent", "+region", "-define", "png:format=png8"},
       4},
      {"deep.png",
       {"-size", "4x4", "gradient:red-blue", "-alpha", "set", "-depth", "16", "-define", "png:format=png64"},
       4},
      {"adam7.png",
       {"-size", "9x9", "gradient:red-blue", "-alpha", "set", "-interlace", "PNG", "-define", "png:format=png32"},
       4},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = make(kind.name, kind.arguments);
    const std::vector<unsigned char> file = bytesOf(TestSupport::readFile(path));
    Gui::PngDecoder decoder(16384);
    decoder.decode(file.data(), file.size(), false);
    // This has to hold before going on, since the channel count picks ImageMagick's layout and the
    // row length used below.
    ASSERT_EQ(decoder.colorPlanes(), kind.colorPlanes);
    const std::string expected = decodedByImageMagick(path, kind.colorPlanes == 4 ? "rgba" : "rgb");
    const std::string stored(decoder.pixels().begin(), decoder.pixels().end());
    // A 7x4 RGBA image has rows of 28 bytes, 112 in all. The 5x3 RGB image has rows of 15 bytes,
    // not a multiple of four, so row padding left in the pixels would show up here.
    EXPECT_EQ(stored, rowsReversed(expected, decoder.width() * kind.colorPlanes));
    // With the last argument true the rows stay in file order, so ImageMagick's output is compared
    // without reversing.
    Gui::PngDecoder kept(16384);
    kept.decode(file.data(), file.size(), true);
    EXPECT_EQ(std::string(kept.pixels().begin(), kept.pixels().end()), expected);

    Gui::Png png(mRoot.get());
    png.loadFile(path.c_str(), false);
    ASSERT_TRUE(png.isValid());
    EXPECT_EQ(png.getWidth(), static_cast<int>(decoder.width()));
    EXPECT_EQ(png.getHeight(), static_cast<int>(decoder.height()));
    // download() gets just a pointer, so the string must already have the full size of the image.
    std::string uploaded(stored.size(), '\0');
    sefra::Texture texture = png.getTexture();
    ASSERT_FALSE(texture.download(uploaded.data()).isError);
    EXPECT_EQ(uploaded, stored);
  }
}

TEST_F(PngTest, RefusesGreyImages) {
  const std::string path = make("grey.png", {"-size", "4x4", "gradient:", "-colorspace", "Gray"});
  Gui::Png png(mRoot.get());
  // A grey image is refused with an exception, and the Png that was asked to load it stays
  // invalid.
  EXPECT_EQ(TestSupport::thrownMessage([&] { png.loadFile(path.c_str(), false); }), "Unsupported color format.");
  EXPECT_FALSE(png.isValid());
}

TEST_F(PngTest, ACutFileFailsAtEveryOffsetAndKeepsTheOldImage) {
  const std::string path =
      make("cut.png", {"-size", "7x5", "gradient:red-blue", "-alpha", "set", "-define", "png:format=png32"});
  const std::vector<unsigned char> file = bytesOf(TestSupport::readFile(path));
  Gui::Png png(mRoot.get());
  // A whole image is loaded first and the same object is used for each cut, so the size checks
  // after the loop show whether a failed load disturbed it.
  png.loadMemory(file.data(), static_cast<int>(file.size()), false);
  for (size_t length = 0; length < file.size(); ++length) {
    // A copy of exactly the cut length, so that reading past it is seen by
    // the address sanitizer.
    std::vector<unsigned char> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    // Cut inside a chunk, the chunk is named; else libpng finds the end.
    const std::string message =
        TestSupport::thrownMessage([&] { png.loadMemory(cut.data(), static_cast<int>(cut.size()), false); });
    // rfind with position 0 matches only at the start of the message, which leaves the offset in
    // the chunk message free to vary with the cut.
    EXPECT_TRUE(message == "Error reading file content." || message.rfind("PNG chunk at offset ", 0) == 0)
        << length << ": " << message;
  }
  EXPECT_EQ(png.getWidth(), 7);
  EXPECT_EQ(png.getHeight(), 5);
}

// Asks OpenGL for the rectangle texture bound on the active texture unit; 0 means none.
GLint boundRectangle() {
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &bound);
  return bound;
}

// An image loaded on use decodes when it is first asked about, in the middle
// of whatever is being drawn: the texture bound there stays bound. Bytes that
// do not decode leave it invalid, with the reason in the log.
TEST_F(PngTest, AnImageLoadedOnUseDecodesWhenFirstAskedAbout) {
  const std::string path = make("lazy.png", {"-size", "6x3", "gradient:red-blue", "-define", "png:format=png24"});
  const std::vector<unsigned char> file = bytesOf(TestSupport::readFile(path));
  // The same bytes loaded at once serve as the reference: their texture is the one bound during
  // the lazy decode, and their pixels are what the lazy image must match.
  Gui::Png eager(mRoot.get());
  eager.loadMemory(file.data(), static_cast<int>(file.size()), false);
  sefra::Texture caller = eager.getTexture();
  Gui::Png lazy(mRoot.get());
  lazy.loadMemoryOnUse(file.data(), static_cast<int>(file.size()), false);

  glEnable(GL_TEXTURE_RECTANGLE);
  glBindTexture(GL_TEXTURE_RECTANGLE, caller.getId());
  // This is the first question put to the lazy image, so the decode happens here, while the
  // caller's texture is bound. Asking anything earlier would leave the binding checks below with
  // nothing to test.
  EXPECT_EQ(lazy.getWidth(), 6);
  EXPECT_EQ(boundRectangle(), static_cast<GLint>(caller.getId()));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_RECTANGLE));
  glBindTexture(GL_TEXTURE_RECTANGLE, 0);
  glDisable(GL_TEXTURE_RECTANGLE);
  EXPECT_EQ(lazy.getHeight(), 3);
  ASSERT_TRUE(lazy.isValid());
  // Width 6, height 3 and three channels make 54 bytes.
  std::string expected(6 * 3 * 3, '\0');
  std::string decoded(expected.size(), '\0');
  ASSERT_FALSE(caller.download(expected.data()).isError);
  ASSERT_FALSE(lazy.getTexture().download(decoded.data()).isError);
  EXPECT_EQ(decoded, expected);

  const std::vector<unsigned char> garbage(40, 0x5A);
  Gui::Png broken(mRoot.get());
  broken.loadMemoryOnUse(garbage.data(), static_cast<int>(garbage.size()), false);
  // The capture starts after loadMemoryOnUse, so the counted message comes from the questions
  // below. Two questions and a count of 1 show that the failed decode is not logged again.
  TestSupport::LogCapture log;
  EXPECT_FALSE(broken.isValid());
  EXPECT_EQ(broken.getWidth(), 0);
  EXPECT_EQ(log.count("Error reading file content."), 1);
}

// Writes the highest byte first, as PNG stores its numbers: 1000000 is 0x000F4240 and becomes 00
// 0F 42 40. The vector must already reach at + 4, as nothing is appended.
void putBigEndian(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

TEST(PngDecoderTest, RefusesAHugeHeaderBeforeAllocating) {
  // Signature and an IHDR of 10^6 x 10^6 RGBA with a correct CRC; no data.
  std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  bytes.resize(bytes.size() + 13 + 4, 0);
  putBigEndian(bytes, 16, 1000000);
  putBigEndian(bytes, 20, 1000000);
  bytes[24] = 8;
  bytes[25] = 6;
  // The CRC covers the chunk type and its data, 4 + 13 bytes from offset 12, so it is computed
  // after the size, depth and colour type are in place.
  putBigEndian(bytes, 29, static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17)));
  Gui::PngDecoder decoder(16384);
  EXPECT_EQ(TestSupport::thrownMessage([&] { decoder.decode(bytes.data(), bytes.size(), false); }),
            "Error reading file content.");
  EXPECT_TRUE(decoder.pixels().empty());
}

// A chunk that declares more bytes than the file holds is refused before
// libpng allocates its length (a 2 GB text chunk in a file of 286 bytes).
TEST(PngDecoderTest, RefusesAChunkLongerThanTheFile) {
  std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  bytes.resize(bytes.size() + 13 + 4, 0);
  putBigEndian(bytes, 16, 1);
  putBigEndian(bytes, 20, 1);
  bytes[24] = 8;
  bytes[25] = 2;
  putBigEndian(bytes, 29, static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17)));
  // The header ends here, at 8 + 25 = 33 bytes, which is the offset the expected message names.
  const size_t text = bytes.size();
  bytes.resize(286, 'x');
  // 2147483632 is still below the largest length PNG allows, so the chunk is refused for the size
  // of the file and not for an illegal length.
  putBigEndian(bytes, text, 0x7FFFFFF0);
  std::memcpy(bytes.data() + text + 4, "tEXt", 4);
  Gui::PngDecoder decoder(16384);
  EXPECT_EQ(TestSupport::thrownMessage([&] { decoder.decode(bytes.data(), bytes.size(), false); }),
            "PNG chunk at offset 33 runs past the end of the file (286 bytes).");
  EXPECT_TRUE(decoder.pixels().empty());
}

TEST_F(PngTest, AMissingFileNamesThePathAndTheReason) {
  Gui::Png png(mRoot.get());
  // The folder exists but nothing is written under this name, so opening it fails with the
  // system's own text for a missing file.
  const std::string path = mFolder->file("absent.png");
  EXPECT_EQ(TestSupport::thrownMessage([&] { png.loadFile(path.c_str(), false); }),
            "Could not load Png '" + path + "': No such file or directory");
}

}  // namespace
