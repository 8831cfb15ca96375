// The MXF ProRes and QuickTime clip readers, through the frame renderer,
// against ffmpeg's decode of the same clips, and what they do with clips
// they cannot show.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CameraClipFixtures.h"
#include "app/playback/ClipFrameRenderer.h"
#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "clips/containers/MxfContainer.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "clips/reader/DecodedFrameSize.h"
#include "clips/reader/MxfClipReader.h"
#include "clips/reader/QuicktimeClipReader.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/KovaRawHeader.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "support/sefra/GpuFixture.h"

namespace ClipRendererTests {

using AppTest::CameraClips;

namespace {

constexpr size_t kFrameSamples = size_t(CameraClips::kWidth) * CameraClips::kHeight * 3;

bool headerIsZero(KovaRawHeader& header) {
  const KovaRawMeta::KovaFileHeaderV3 zero{};
  return std::memcmp(header.fileHeader().bytes, zero.bytes, sizeof(zero.bytes)) == 0;
}

// The message of the ErrorValue thrown, or "" when the action succeeds.
std::string failure(const std::function<void()>& action) {
  const std::string message = TestSupport::thrownMessage(action);
  return message == "no error" ? "" : message;
}

// A reader of the kind with the clip at path open.
template <class Reader>
std::unique_ptr<Reader> opened(const std::string& path) {
  auto reader = std::make_unique<Reader>();
  reader->open(path);
  return reader;
}

// Frame k of the reader into target, its header into header (as far as it
// was read when the frame fails).
void renderMxf(Clips::MxfClipReader& reader, LMR::ClipFrameRenderer& renderer, int k, KovaRawHeader& header,
               GuiComponents::TextureImage& target) {
  KovaRawMeta::copyFileHeader(header.fileHeader(), reader.frameMetadata(k).header);
  renderer.renderFrame(reader, k, target);
}

// A frame against ffmpeg's decode of it to the same matrix. The two
// decoders' Y'CbCr may differ by one 10-bit code, which the matrix can spread
// to a few codes of one RGB sample; nearly every sample lies within one code,
// on average well under it (the wrong matrix would be some 30 codes off on
// average).
void expectWithinACodeOf(const std::vector<uint16_t>& pixels, const uint16_t* expected, int k) {
  constexpr int kCode = 65535 / 1023;
  ASSERT_EQ(pixels.size(), kFrameSamples);
  int worst = 0;
  size_t withinOneCode = 0;
  double sum = 0.0;
  for (size_t i = 0; i < kFrameSamples; ++i) {
    const int difference = std::abs(int(pixels[i]) - int(expected[i]));
    worst = std::max(worst, difference);
    withinOneCode += difference <= kCode ? 1 : 0;
    sum += difference;
  }
  EXPECT_LE(worst, 5 * kCode) << "frame " << k;
  EXPECT_GE(double(withinOneCode), 0.98 * double(kFrameSamples)) << "frame " << k;
  EXPECT_LE(sum / double(kFrameSamples), kCode / 4.0) << "frame " << k;
}

class ClipRendererTest : public GpuFixture {
 protected:
  std::unique_ptr<GuiComponents::TextureImage> makeTarget() {
    std::shared_ptr<void> none;
    auto image = std::make_unique<GuiComponents::TextureImage>(gpu.get(), none);
    image->threadPool = &pool;
    return image;
  }

  // Every frame of the clip, rendered in order, matches ffmpeg's decode of
  // that frame better than its neighbours' and at 40 dB at least.
  void expectFramesMatchFfmpeg(const std::string& path, const std::function<void(int, GuiComponents::TextureImage&)>& render) {
    const std::vector<uint16_t> expected = AppTest::ffmpegFrames(path);
    ASSERT_EQ(expected.size(), kFrameSamples * CameraClips::kFrames) << path;
    auto target = makeTarget();
    for (int k = 0; k < CameraClips::kFrames; ++k) {
      render(k, *target);
      ASSERT_EQ(target->getWidth(), CameraClips::kWidth) << path;
      ASSERT_EQ(target->getHeight(), CameraClips::kHeight) << path;
      const std::vector<uint16_t> pixels = readTextureRgb16(target->getTexture());
      ASSERT_EQ(pixels.size(), kFrameSamples);
      const double own = AppTest::psnr16(pixels.data(), &expected[k * kFrameSamples], kFrameSamples);
      EXPECT_GE(own, 40.0) << path << " frame " << k;
      for (int neighbour : {k - 1, k + 1}) {
        if (neighbour < 0 || neighbour >= CameraClips::kFrames) continue;
        EXPECT_GT(own, AppTest::psnr16(pixels.data(), &expected[neighbour * kFrameSamples], kFrameSamples))
            << path << " frame " << k << " against " << neighbour;
      }
    }
  }

  ThreadPool pool{"renderer", 2};
  TestSupport::TemporaryFolder folder;
};

}  // namespace

// The camera MXF (4444) and ffmpeg's own MXF (422 HQ, stored width padded to
// 368) play frame by frame as ffmpeg decodes them. The camera clip's header
// comes with every frame; the other tool's clip has none and gets zeros.
TEST_F(ClipRendererTest, MxfClipsMatchFfmpegFrameByFrame) {
  const CameraClips& clips = AppTest::cameraClips();
  LMR::ClipFrameRenderer renderer(gpu.get());
  Clips::MxfClipReader reader;
  for (const std::string& path : {clips.cameraMxf, clips.foreignMxf}) {
    reader.open(path);
    const bool camera = path == clips.cameraMxf;
    EXPECT_EQ(reader.container().hasCameraMetadata(), camera) << path;
    expectFramesMatchFfmpeg(path, [&](int k, GuiComponents::TextureImage& target) {
      KovaRawHeader header;
      header.fileHeader().setU32(420, 7);
      const std::string message = failure([&] { renderMxf(reader, renderer, k, header, target); });
      ASSERT_EQ(message, "") << k;
      if (camera) {
        EXPECT_EQ(header.fileHeader().u32(20), uint32_t(CameraClips::kWidth));
        EXPECT_EQ(header.fileHeader().u32(24), uint32_t(CameraClips::kHeight));
        EXPECT_EQ(header.fileHeader().u32(420), 24000u);
        EXPECT_EQ(header.fileHeader().u32(428), uint32_t(86400 + k)) << k;
      } else {
        EXPECT_TRUE(headerIsZero(header)) << k;
      }
    });
  }
}

// The buffer follows each frame's own size: a frame larger than frame 0,
// rendered after it, is read whole.
TEST_F(ClipRendererTest, MxfFrameLargerThanFrameZeroRenders) {
  const CameraClips& clips = AppTest::cameraClips();
  LMR::ClipFrameRenderer renderer(gpu.get());
  Clips::MxfClipReader reader;
  reader.open(clips.cameraMxf);
  KovaFileIO::MxfContainer& container = reader.container();
  int larger = -1;
  for (int k = 1; k < CameraClips::kFrames && larger < 0; ++k)
    if (container.getFrameSize(uint64_t(k)) > container.getFrameSize(0)) larger = k;
  ASSERT_GT(larger, 0) << "no frame of the clip is larger than frame 0";
  const std::vector<uint16_t> expected = AppTest::ffmpegFrames(clips.cameraMxf);
  auto target = makeTarget();
  KovaRawHeader header;
  renderMxf(reader, renderer, 0, header, *target);
  renderMxf(reader, renderer, larger, header, *target);
  const std::vector<uint16_t> pixels = readTextureRgb16(target->getTexture());
  ASSERT_EQ(pixels.size(), kFrameSamples);
  EXPECT_GE(AppTest::psnr16(pixels.data(), &expected[larger * kFrameSamples], kFrameSamples), 40.0);
}

// ffmpeg's MXF labels its pictures BT.709 in the descriptor while each frame
// header says "unspecified"; at 200 lines the frame alone would be read as
// BT.601. The clip's label reaches the decoder, and the pictures match
// ffmpeg's BT.709 decode of the same frames.
TEST_F(ClipRendererTest, DescriptorBt709MxfMatchesFfmpegsBt709Decode) {
  const CameraClips& clips = AppTest::cameraClips();
  LMR::ClipFrameRenderer renderer(gpu.get());
  Clips::MxfClipReader reader;
  reader.open(clips.foreignMxf);
  EXPECT_EQ(reader.container().getMatrixCoefficients(), 1);
  const std::vector<uint16_t>& expected = AppTest::ffmpegFrames(clips.foreignMxf);
  ASSERT_EQ(expected.size(), kFrameSamples * CameraClips::kFrames);
  auto target = makeTarget();
  for (int k : {0, CameraClips::kFrames - 1}) {
    KovaRawHeader header;
    renderMxf(reader, renderer, k, header, *target);
    expectWithinACodeOf(readTextureRgb16(target->getTexture()), &expected[k * kFrameSamples], k);
  }
}

// The same for a movie whose video sample description carries a colr atom
// (nclc) of BT.709 over frames whose headers say "unspecified". A frame
// header that names its matrix (BT.601) keeps it: such a movie shows as its
// twin without the colr atom.
TEST_F(ClipRendererTest, ColrBt709MovieMatchesFfmpegsBt709Decode) {
  const std::string unlabelled = folder.file("unlabelled.mov"), labelled = folder.file("labelled.mov");
  const std::string named = folder.file("named.mov"), namedLabelled = folder.file("named-labelled.mov");
  const auto ffmpeg = [](const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(TestSupport::runProgram(command), 0) << command.back();
  };
  ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=360x200:rate=24", "-frames:v", "2", "-c:v", "prores_ks", "-profile:v",
          "3", "-pix_fmt", "yuv422p10le", "-timecode", "01:00:00:00", unlabelled});
  ffmpeg({"-i", unlabelled, "-c", "copy", "-bsf:v", "prores_metadata=colorspace=smpte170m", named});
  // Copied frames keep their headers; the movie's colr atom says BT.709.
  for (const auto& [from, to] : {std::pair{unlabelled, labelled}, std::pair{named, namedLabelled}})
    ffmpeg({"-i", from, "-c", "copy", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", to});
  LMR::ClipFrameRenderer renderer(gpu.get());
  const std::vector<uint16_t>& expected = AppTest::ffmpegFrames(labelled);
  ASSERT_EQ(expected.size(), kFrameSamples * 2);
  auto target = makeTarget();
  const std::unique_ptr<Clips::ClipReader> movie = Clips::ClipReaderRegistry::open(labelled);
  renderer.renderFrame(*movie, 0, *target);
  expectWithinACodeOf(readTextureRgb16(target->getTexture()), expected.data(), 0);

  const std::unique_ptr<Clips::ClipReader> own = Clips::ClipReaderRegistry::open(namedLabelled);
  const std::unique_ptr<Clips::ClipReader> twin = Clips::ClipReaderRegistry::open(named);
  auto twinTarget = makeTarget();
  renderer.renderFrame(*own, 0, *target);
  renderer.renderFrame(*twin, 0, *twinTarget);
  EXPECT_TRUE(readTextureRgb16(target->getTexture()) == readTextureRgb16(twinTarget->getTexture()));
}

// The camera MOV (422 HQ) through both operations, every frame.
TEST_F(ClipRendererTest, QuicktimeClipMatchesFfmpegFrameByFrame) {
  const CameraClips& clips = AppTest::cameraClips();
  LMR::ClipFrameRenderer renderer(gpu.get());
  const auto movie = opened<Clips::QuicktimeClipReader>(clips.cameraMov);
  expectFramesMatchFfmpeg(clips.cameraMov, [&](int k, GuiComponents::TextureImage& target) {
    renderer.renderFrame(*movie, k, target);
    const std::shared_ptr<sefra::Texture> texture = renderer.renderTexture(*movie, k);
    EXPECT_EQ(texture->getTarget(), static_cast<uint32_t>(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_TRUE(readTextureRgb16(*texture) == readTextureRgb16(target.getTexture())) << k;
  });
}

// The texture is kept while the size stays, and replaced by one of the new
// size when it changes.
TEST_F(ClipRendererTest, QuicktimeTextureFollowsTheFrameSize) {
  const CameraClips& clips = AppTest::cameraClips();
  const std::string small = folder.file("small.mov");
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
                                     small, "--width", "64", "--height", "48", "--frames", "2"}),
            0);
  LMR::ClipFrameRenderer renderer(gpu.get());
  const auto large = opened<Clips::QuicktimeClipReader>(clips.cameraMov);
  const auto little = opened<Clips::QuicktimeClipReader>(small);
  const auto first = renderer.renderTexture(*large, 0);
  const auto second = renderer.renderTexture(*large, 1);
  EXPECT_EQ(first->getId(), second->getId());
  EXPECT_EQ(second->getWidth(), CameraClips::kWidth);
  const auto third = renderer.renderTexture(*little, 0);
  EXPECT_EQ(third->getWidth(), 64);
  EXPECT_EQ(third->getHeight(), 48);
}

// ffmpeg's MXF without colour tags renders frame by frame exactly as its
// tagged twin, with the all-zero header of a clip of another tool.
TEST_F(ClipRendererTest, UntaggedMxfOfOtherToolsRendersAsTheTaggedOne) {
  const std::string tagged = folder.file("tagged.mxf"), untagged = folder.file("untagged.mxf");
  for (const std::string& path : {tagged, untagged}) {
    std::vector<std::string> encode = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                       "testsrc2=size=360x200:rate=24", "-frames:v", "2", "-c:v", "prores_aw",
                                       "-profile:v", "3", "-pix_fmt", "yuv422p10le"};
    if (path == tagged)
      encode.insert(encode.end(), {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"});
    encode.push_back(path);
    ASSERT_EQ(TestSupport::runProgram(encode), 0);
  }
  LMR::ClipFrameRenderer renderer(gpu.get());
  const auto own = opened<Clips::MxfClipReader>(untagged);
  const auto twin = opened<Clips::MxfClipReader>(tagged);
  auto ownTarget = makeTarget(), twinTarget = makeTarget();
  for (int k = 0; k < 2; ++k) {
    KovaRawHeader ownHeader, twinHeader;
    ownHeader.fileHeader().setU32(420, 7);
    renderMxf(*own, renderer, k, ownHeader, *ownTarget);
    renderMxf(*twin, renderer, k, twinHeader, *twinTarget);
    EXPECT_TRUE(headerIsZero(ownHeader)) << k;
    const std::vector<uint16_t> pixels = readTextureRgb16(ownTarget->getTexture());
    ASSERT_EQ(pixels.size(), kFrameSamples);
    EXPECT_TRUE(pixels == readTextureRgb16(twinTarget->getTexture())) << k;
  }
}

// A frame whose rows need no macroblock padding plays through RGBA rows, as
// they go into the texture, with the very samples the RGB rows of the
// preview texture get, for both containers; the rows are kept for the next
// frame, and one after rows let go plays as well.
TEST_F(ClipRendererTest, PlayedProResFramesHoldThePreviewsSamples) {
  const std::string mxf = folder.file("wide.mxf"), mov = folder.file("wide.mov");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=384x200:rate=24", "-frames:v", "2", "-c:v", "prores_aw",
                                     "-profile:v", "3", "-pix_fmt", "yuv422p10le", mxf}),
            0);
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py", mov,
                                     "--width", "384", "--height", "200", "--frames", "2"}),
            0);
  LMR::ClipFrameRenderer renderer(gpu.get());
  auto target = makeTarget();
  for (const std::string& path : {mxf, mov}) {
    const std::unique_ptr<Clips::ClipReader> reader = Clips::ClipReaderRegistry::open(path);
    for (int k = 0; k < 2; ++k) {
      renderer.renderFrame(*reader, k, *target);
      EXPECT_TRUE(renderer.keepsRows()) << path;
      EXPECT_EQ(target->getChannelCount(), 4) << path;
      const std::vector<uint16_t> played = readTextureRgb16(target->getTexture());
      ASSERT_EQ(played.size(), size_t(384) * 200 * 3);
      EXPECT_TRUE(played == readTextureRgb16(*renderer.renderTexture(*reader, k))) << path << " " << k;
    }
    renderer.releaseKeptRows();
    EXPECT_FALSE(renderer.keepsRows());
  }
}

// Without a clip, and with a clip of raw picture essence: the reader's own
// messages.
TEST_F(ClipRendererTest, MxfReaderRefusesWithoutClipAndForRawEssence) {
  LMR::ClipFrameRenderer renderer(gpu.get());
  Clips::MxfClipReader reader;
  auto target = makeTarget();
  EXPECT_EQ(failure([&] { renderer.renderFrame(reader, 0, *target); }), "Frame 0 of  does not exist (the clip has 0)");
  EXPECT_EQ(failure([&] { reader.container(); }), "No MXF clip is open");

  const CameraClips raw =
      AppTest::makeCameraClips(folder.path(), {"--clips", "mxf", "--frames", "2", "--mxf-config", "essence=\"kovaraw\""});
  reader.open(raw.cameraMxf);
  EXPECT_EQ(failure([&] { renderer.renderFrame(reader, 0, *target); }),
            "We only know how to decode ProRes data from mxf files");
}

// Camera MXF clips with a damaged camera header or picture size. A size
// other than the pictures' own fails with a message, smaller or larger (all
// bits set); the pictures' size rounded up to whole macroblocks shows them as
// they are. The renderer then plays a sound clip.
TEST_F(ClipRendererTest, DamagedMxfHeadersFailOrShowThePictures) {
  struct Case {
    const char* damage;
    bool renders;
  } cases[] = {
      {"camera_header_size=5000", false},                 // header item larger than a header
      {"no_camera_header=true", false},                   // maker's set without its header
      {"header_words={\"20\": 0}", false},                // no width
      {"header_words={\"20\": 100, \"24\": 50}", false},  // smaller than the pictures
      {"header_words={\"20\": 4294967295}", false},       // width with all bits set
      {"header_words={\"20\": 360, \"24\": 100000}", false},
      {"header_words={\"20\": 368, \"24\": 208}", true},  // whole macroblocks
  };
  LMR::ClipFrameRenderer renderer(gpu.get());
  Clips::MxfClipReader reader;
  auto target = makeTarget();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    TestSupport::TemporaryFolder clipFolder;
    const CameraClips clips =
        AppTest::makeCameraClips(clipFolder.path(), {"--clips", "mxf", "--frames", "2", "--mxf-config", c.damage});
    const std::string opening = failure([&] { reader.open(clips.cameraMxf); });
    if (!opening.empty()) {
      EXPECT_FALSE(c.renders) << opening;
      continue;
    }
    EXPECT_TRUE(reader.container().hasCameraMetadata());
    KovaRawHeader header;
    const std::string message = failure([&] { renderMxf(reader, renderer, 1, header, *target); });
    EXPECT_EQ(message.empty(), c.renders) << message;
    if (c.renders) {
      EXPECT_EQ(target->getWidth(), CameraClips::kWidth);
    }
  }
  reader.open(AppTest::cameraClips().cameraMxf);
  KovaRawHeader header;
  renderMxf(reader, renderer, 3, header, *target);
  EXPECT_EQ(target->getWidth(), CameraClips::kWidth);
  EXPECT_EQ(target->getHeight(), CameraClips::kHeight);
}

// Sizes read from files are checked in 64 bits before anything is allocated.
TEST(DecodedFrameSize, AbsurdSizesAreRefused) {
  struct Case {
    uint32_t width, height;
    uint64_t rowBytes;
    uint64_t bytes;  // 0: refused
  } cases[] = {
      {360, 200, 2944, 588800},
      {16384, 16384, 131072, 2147483648ull},  // beyond 32 bits' signed range, still a size
      {0, 200, 0, 0},
      {360, 0, 2944, 0},
      {16385, 2, 131080, 0},
      {2, 4294967295u, 16, 0},
      {4294967295u, 4294967295u, 34359738360ull, 0},
      {360, 200, 2879, 0},  // rows shorter than the width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    if (c.bytes) {
      EXPECT_EQ(Clips::decodedFrameBytes(c.width, c.height, c.rowBytes), c.bytes);
    } else {
      EXPECT_NE(failure([&] { Clips::decodedFrameBytes(c.width, c.height, c.rowBytes); }), "");
    }
  }
}

// A frame whose ProRes bytes are damaged fails (the decoder's status is
// checked); the frames around it still render. A clip cut short fails from
// the cut on, with a message.
TEST_F(ClipRendererTest, DamagedAndCutMxfFramesFailWithAMessage) {
  const CameraClips& clips = AppTest::cameraClips();
  const std::string whole = TestSupport::readFile(clips.cameraMxf);
  LMR::ClipFrameRenderer renderer(gpu.get());
  Clips::MxfClipReader reader;
  reader.open(clips.cameraMxf);
  const uint64_t damagedFrame = 5;
  uint64_t damagedAt = 0;
  {
    KovaFileIO::MxfContainer& container = reader.container();
    std::vector<uint8_t> picture(container.getFrameSize(damagedFrame));
    container.readFrameData(damagedFrame, picture.data(), int64_t(picture.size()));
    damagedAt = whole.find(std::string(reinterpret_cast<const char*>(picture.data()), 64));
    ASSERT_NE(damagedAt, std::string::npos);
  }
  std::string damaged = whole;
  // The frame header's size word and its picture header's size.
  damaged.replace(damagedAt, 4, "\xff\xff\xff\xf0");
  damaged[damagedAt + 20] = '\xff';
  TestSupport::writeFile(folder.file("damaged.mxf"), damaged);
  TestSupport::writeFile(folder.file("cut.mxf"), whole.substr(0, whole.size() / 2));

  auto target = makeTarget();
  KovaRawHeader header;
  reader.open(folder.file("damaged.mxf"));
  renderMxf(reader, renderer, int(damagedFrame) - 1, header, *target);
  EXPECT_NE(failure([&] { renderMxf(reader, renderer, int(damagedFrame), header, *target); }), "");
  renderMxf(reader, renderer, int(damagedFrame) + 1, header, *target);

  try {
    reader.open(folder.file("cut.mxf"));
  } catch (const ErrorValue& error) {
    EXPECT_FALSE(error.message.empty());
    return;
  }
  int failed = 0;
  for (int k = 0; k < CameraClips::kFrames; ++k)
    if (!failure([&] { renderMxf(reader, renderer, k, header, *target); }).empty()) ++failed;
  EXPECT_GT(failed, 0);
  EXPECT_NE(failure([&] { renderMxf(reader, renderer, CameraClips::kFrames - 1, header, *target); }), "");
}

// Movies with a damaged frame, an absurd picture size, or a frame past the
// end: a message each, and the next frame of a sound movie renders.
TEST_F(ClipRendererTest, DamagedQuicktimeFramesFailWithAMessage) {
  const CameraClips& clips = AppTest::cameraClips();
  const std::string damagedFrame = folder.file("inval.mov");
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
                                     damagedFrame, "--frames", "4", "--damage", "inval:2"}),
            0);
  LMR::ClipFrameRenderer renderer(gpu.get());
  auto target = makeTarget();
  {
    const auto movie = opened<Clips::QuicktimeClipReader>(damagedFrame);
    EXPECT_NE(failure([&] { renderer.renderFrame(*movie, 1, *target); }), "");
    renderer.renderFrame(*movie, 2, *target);
    EXPECT_NE(failure([&] { renderer.renderFrame(*movie, 4, *target); }), "");
    EXPECT_NE(failure([&] { renderer.renderTexture(*movie, 4); }), "");
  }
  const std::string whole = TestSupport::readFile(clips.cameraMov);
  const size_t description = whole.find("apch");
  ASSERT_NE(description, std::string::npos);
  for (const auto& [size, width] : {std::pair{"\x00\x00", "0"}, std::pair{"\xff\xff", "65535"}}) {
    std::string bytes = whole;
    bytes.replace(description + 28, 2, std::string(size, 2));
    const std::string path = folder.file("size.mov");
    TestSupport::writeFile(path, bytes);
    const auto movie = opened<Clips::QuicktimeClipReader>(path);
    EXPECT_EQ(failure([&] { renderer.renderFrame(*movie, 0, *target); }),
              "Frame 0 of " + path + " is 360x200, but its container says " + width + "x200");
  }
  Clips::QuicktimeClipReader unopened;
  EXPECT_EQ(failure([&] { renderer.renderFrame(unopened, 0, *target); }),
            "Frame 0 of  does not exist (the clip has 0)");
}

}  // namespace ClipRendererTests
