#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "app/playback/ClipFrameRenderer.h"
#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "clips/reader/DpxClipReader.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/KovaRawHeader.h"
#include "sefra/GlTurn.h"
#include "sefra/Texture.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"

namespace FrameRendererTests {

using AppTest::DpxFixture;

namespace {

bool headerIsZero(KovaRawHeader& header) {
  const KovaRawMeta::KovaFileHeaderV3 zero{};
  return std::memcmp(header.fileHeader().bytes, zero.bytes, sizeof(zero.bytes)) == 0;
}

// The frame at path through a DPX reader; the header and rate are written
// only when the frame reads.
void renderDpx(LMR::ClipFrameRenderer& renderer, const std::string& path, KovaRawHeader& header,
               GuiComponents::TextureImage& target, double* frameRate = nullptr) {
  Clips::DpxClipReader reader;
  reader.open(path);
  const Clips::ClipFrameMetadata frame = reader.frameMetadata(0);
  renderer.renderFrame(reader, 0, target);
  KovaRawMeta::copyFileHeader(header.fileHeader(), frame.header);
  if (frameRate) *frameRate = reader.info().frameRate;
}

std::shared_ptr<sefra::Texture> dpxTexture(LMR::ClipFrameRenderer& renderer, const std::string& path) {
  Clips::DpxClipReader reader;
  reader.open(path);
  return renderer.renderTexture(reader, 0);
}

// A DPX reader whose frame file is cut once the frame's rows are taken, as
// when a frame is overwritten while it plays.
class CutWhileRead : public Clips::DpxClipReader {
 public:
  CutWhileRead(std::string file, uintmax_t keep) : file(std::move(file)), keep(keep) {}

  void readFrame(int index, Clips::ClipImage& image) override {
    for (auto* rowsOffer : {&image.rgbRows, &image.rgbaRows}) {
      if (!*rowsOffer) continue;
      *rowsOffer = [this, offered = *rowsOffer](uint32_t width, uint32_t height) {
        uint16_t* rows = offered(width, height);
        std::filesystem::resize_file(file, keep);
        return rows;
      };
    }
    DpxClipReader::readFrame(index, image);
  }

 private:
  std::string file;
  uintmax_t keep;
};

class DpxRendererTest : public GpuFixture {
 protected:
  std::unique_ptr<GuiComponents::TextureImage> makeTarget() {
    std::shared_ptr<void> none;
    auto image = std::make_unique<GuiComponents::TextureImage>(gpu.get(), none);
    image->threadPool = &pool;
    return image;
  }

  ThreadPool pool{"renderer", 2};
  TestSupport::TemporaryFolder folder;
};

}  // namespace

// Frames ImageMagick wrote (10 and 16 bits, odd sizes) reach the texture as
// ImageMagick decodes them, through both the image and the texture
// operations, decoded on the calling thread or in bands on a pool; without
// the camera header chunk the header stays all zero.
TEST_F(DpxRendererTest, ImageMagickFramesRenderAsImageMagickDecodesThem) {
  struct Case {
    int width, height, depth;
  } cases[] = {{13, 7, 10}, {33, 5, 16}, {257, 33, 10}, {1, 1, 16}, {19, 97, 16}};
  LMR::ClipFrameRenderer alone(gpu.get());
  LMR::ClipFrameRenderer banded(gpu.get(), &pool);
  auto target = makeTarget();
  for (const Case& c : cases) {
    const std::string path = folder.file("im" + std::to_string(c.width) + "_" + std::to_string(c.depth) + ".dpx");
    AppTest::writeImageMagickDpx(path, c.width, c.height, c.depth);
    const std::vector<uint16_t> expected = AppTest::imageMagickDecode(path);
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.width) * c.height * 3);
    for (LMR::ClipFrameRenderer* renderer : {&alone, &banded}) {
      SCOPED_TRACE(renderer == &alone ? "alone" : "banded");
      KovaRawHeader header;
      double rate = -1.0;
      renderDpx(*renderer, path, header, *target, &rate);
      EXPECT_EQ(target->getWidth(), c.width);
      EXPECT_EQ(target->getHeight(), c.height);
      EXPECT_EQ(target->getTexture().getTarget(), static_cast<uint32_t>(GL_TEXTURE_RECTANGLE_ARB));
      EXPECT_TRUE(readTextureRgb16(target->getTexture()) == expected) << path;
      EXPECT_TRUE(headerIsZero(header));

      const std::shared_ptr<sefra::Texture> texture = dpxTexture(*renderer, path);
      EXPECT_EQ(texture->getWidth(), c.width);
      EXPECT_EQ(texture->getHeight(), c.height);
      EXPECT_EQ(texture->getInternalFormat().get(), GL_RGB16);
      EXPECT_TRUE(readTextureRgb16(*texture) == expected) << path;
    }
  }
}

// The camera header chunk fills the header holder; the DPX header's own
// frame rate is reported beside it.
TEST_F(DpxRendererTest, CameraHeaderChunkAndFrameRateAreRead) {
  const std::string path = folder.file("camera.dpx");
  DpxFixture fixture;
  fixture.grey = 4242;
  fixture.frameRate = 25.0f;
  fixture.chunks = {{"KOVA.RAWMETADATAV3", AppTest::cameraHeader(25000, 0x10203040)}};
  AppTest::writeDpx(path, fixture);
  LMR::ClipFrameRenderer renderer(gpu.get());
  auto target = makeTarget();
  KovaRawHeader header;
  double rate = 0.0;
  renderDpx(renderer, path, header, *target, &rate);
  EXPECT_EQ(header.fileHeader().u32(420), 25000u);
  EXPECT_EQ(header.fileHeader().u32(424), 0x10203040u);
  EXPECT_DOUBLE_EQ(rate, 25.0);
  const std::vector<uint16_t> pixels = readTextureRgb16(target->getTexture());
  ASSERT_EQ(pixels.size(), 8u * 4 * 3);
  EXPECT_EQ(pixels.front(), 4242);
  EXPECT_EQ(pixels.back(), 4242);
}

// Later frames and clips of one size go into the texture storage the first
// made, the target's and the renderer's, and each shows its own picture.
TEST_F(DpxRendererTest, FramesOfOneSizeKeepTheirTextures) {
  LMR::ClipFrameRenderer renderer(gpu.get());
  auto target = makeTarget();
  int32_t targetStorage = 0, rendererStorage = 0;
  for (const int grey : {1111, 2222, 3333}) {
    SCOPED_TRACE(grey);
    const std::string path = folder.file("grey" + std::to_string(grey) + ".dpx");
    DpxFixture fixture;
    fixture.grey = grey;
    AppTest::writeDpx(path, fixture);
    KovaRawHeader header;
    renderDpx(renderer, path, header, *target);
    const std::shared_ptr<sefra::Texture> texture = dpxTexture(renderer, path);
    if (grey == 1111) {
      targetStorage = target->getTexture().getStorageSerial();
      rendererStorage = texture->getStorageSerial();
    }
    EXPECT_EQ(target->getTexture().getStorageSerial(), targetStorage);
    EXPECT_EQ(texture->getStorageSerial(), rendererStorage);
    for (sefra::Texture* shown : {&target->getTexture(), texture.get()}) {
      const std::vector<uint16_t> pixels = readTextureRgb16(*shown);
      ASSERT_EQ(pixels.size(), 8u * 4 * 3);
      EXPECT_EQ(pixels.front(), grey);
      EXPECT_EQ(pixels.back(), grey);
    }
  }
}

// A missing, a cut and a foreign file each throw the reader's error; the
// header the caller made and the target's previous frame stay as they were.
TEST_F(DpxRendererTest, UnreadableFilesThrowAndLeaveHeaderAndTarget) {
  const std::string good = folder.file("good.dpx");
  DpxFixture fixture;
  fixture.grey = 1000;
  AppTest::writeDpx(good, fixture);
  const std::string whole = TestSupport::readFile(good);
  TestSupport::writeFile(folder.file("cut.dpx"), whole.substr(0, whole.size() - 40));
  TestSupport::writeFile(folder.file("foreign.dpx"), std::string(3000, 'x'));
  TestSupport::writeFile(folder.file("empty.dpx"), "");

  LMR::ClipFrameRenderer renderer(gpu.get());
  auto target = makeTarget();
  KovaRawHeader header;
  renderDpx(renderer, good, header, *target);
  for (const char* name : {"missing.dpx", "cut.dpx", "foreign.dpx", "empty.dpx"}) {
    KovaRawHeader untouched;
    untouched.fileHeader().setU32(420, 7);
    try {
      renderDpx(renderer, folder.file(name), untouched, *target);
      ADD_FAILURE() << name << " rendered";
    } catch (const ErrorValue& error) {
      EXPECT_FALSE(error.message.empty()) << name;
    }
    EXPECT_EQ(untouched.fileHeader().u32(420), 7u) << name;
    EXPECT_THROW(dpxTexture(renderer, folder.file(name)), ErrorValue) << name;
    const std::vector<uint16_t> pixels = readTextureRgb16(target->getTexture());
    ASSERT_EQ(pixels.size(), 8u * 4 * 3);
    EXPECT_EQ(pixels[5], 1000) << name;
  }
}

// A frame whose file is cut while its pixels are read fails, and neither
// the target nor the renderer's texture shows any of it: both keep the
// picture they had.
TEST_F(DpxRendererTest, AFrameCutWhileReadLeavesThePictureShown) {
  const std::string grey = folder.file("grey.dpx");
  DpxFixture fixture;
  fixture.width = 257;
  fixture.height = 200;
  fixture.grey = 1234;
  AppTest::writeDpx(grey, fixture);
  LMR::ClipFrameRenderer renderer(gpu.get(), &pool);
  auto target = makeTarget();
  KovaRawHeader header;
  renderDpx(renderer, grey, header, *target);
  const std::shared_ptr<sefra::Texture> texture = dpxTexture(renderer, grey);
  const std::vector<uint16_t> shown(size_t(257) * 200 * 3, 1234);
  ASSERT_TRUE(readTextureRgb16(target->getTexture()) == shown);

  const std::string cut = folder.file("cut.dpx");
  for (const bool intoTexture : {false, true}) {
    SCOPED_TRACE(intoTexture ? "texture" : "target");
    // Ten-bit frames go straight into the mapped texture; the file keeps
    // its headers and the first of its pixels.
    AppTest::writeImageMagickDpx(cut, 257, 200, 10);
    CutWhileRead reader(cut, 100 * 1024);
    reader.open(cut);
    if (intoTexture)
      EXPECT_THROW(renderer.renderTexture(reader, 0), ErrorValue);
    else
      EXPECT_THROW(renderer.renderFrame(reader, 0, *target), ErrorValue);
    EXPECT_TRUE(readTextureRgb16(target->getTexture()) == shown);
    EXPECT_TRUE(readTextureRgb16(*texture) == shown);
  }
}

// A played frame waits for the OpenGL turn once, for its upload: each turn a
// worker asks for can cost it a whole pass of the GUI thread, so a frame
// that took three played at a third of the window's rate.
TEST_F(DpxRendererTest, APlayedFrameTakesOneTurn) {
  LMR::ClipFrameRenderer renderer(gpu.get(), &pool);
  auto target = makeTarget();
  for (const int bits : {10, 16}) {
    SCOPED_TRACE(bits);
    const std::string path = folder.file("frame" + std::to_string(bits) + ".dpx");
    AppTest::writeImageMagickDpx(path, 64, 36, bits);
    for (int frame = 0; frame < 2; ++frame) {
      KovaRawHeader header;
      const uint64_t before = sefra::GlTurn::turnsServed();
      renderDpx(renderer, path, header, *target);
      EXPECT_EQ(sefra::GlTurn::turnsServed() - before, 1u);
    }
  }
}

// A damaged camera header chunk (its size word pointing past the user data)
// costs the header, not the picture: the pixels are shown, the header stays
// as the caller made it.
TEST_F(DpxRendererTest, DamagedHeaderChunkStillShowsThePixels) {
  const std::string path = folder.file("damaged.dpx");
  DpxFixture fixture;
  fixture.grey = 2345;
  fixture.chunks = {{"KOVA.RAWMETADATAV3", AppTest::cameraHeader(25000, 0x10203040)}};
  AppTest::writeDpx(path, fixture);
  std::string bytes = TestSupport::readFile(path);
  const size_t name = bytes.find("KOVA.RAWMETADATAV3");
  ASSERT_NE(name, std::string::npos);
  ASSERT_GE(name, 8u);
  bytes.replace(name - 8, 4, "\x7f\xff\xff\xff");
  TestSupport::writeFile(path, bytes);

  LMR::ClipFrameRenderer renderer(gpu.get());
  auto target = makeTarget();
  KovaRawHeader header;
  renderDpx(renderer, path, header, *target);
  EXPECT_TRUE(headerIsZero(header));
  const std::vector<uint16_t> pixels = readTextureRgb16(target->getTexture());
  ASSERT_EQ(pixels.size(), 8u * 4 * 3);
  EXPECT_EQ(pixels.front(), 2345);
  EXPECT_EQ(pixels.back(), 2345);
}

}  // namespace FrameRendererTests
