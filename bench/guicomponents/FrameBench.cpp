/*
 * Measures how fast 4096 x 2160 frames move between memory and textures, shrink on the CPU, and
 * pass through the viewer's lookup tables. Plain counterparts run beside them: memcpy, direct
 * OpenGL calls and OpenColorIO on the CPU. The OpenGL benchmarks share one context and one Gpu,
 * made on first use, and skip themselves if these are missing. Source data is made before each
 * timed loop, from fixed seeds or formulas, so that runs can be compared. Drawing and uploads end
 * in glFinish, because OpenGL may otherwise return before the work is done.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <OpenColorIO/OpenColorIO.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "gui/Window.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/ReducedRows.h"
#include "guicomponents/image/TextureImage.h"
#include "luts/CLUT.h"
#include "platform/gui/GlContext.h"
#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"
#include "sefra/Texture.h"
#include "sefra/TextureCopies.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "sefra/sefraMemoryManager.h"
#include "support/gui/TestWindow.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace FrameBenchCases {

namespace OCIO = OCIO_NAMESPACE;
using namespace GuiComponents;

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;

// A hidden window whose main context stays current for the whole run.
class GlEnvironment {
 public:
  // Returns a pointer that stays owned by the static environment, or null after marking the
  // benchmark as skipped. A set-up that failed is kept and not tried again, so every later caller
  // is skipped too. Without a DISPLAY nothing is made.
  static sefra::Gpu* gpu(benchmark::State& state) {
    static std::unique_ptr<GlEnvironment> environment;
    if (!environment && std::getenv("DISPLAY")) environment.reset(new GlEnvironment);
    if (!environment || !environment->mGpu) {
      state.SkipWithError("no OpenGL display (run under xvfb-run)");
      return nullptr;
    }
    return environment->mGpu.get();
  }

 private:
  // Each early return leaves mGpu null, which is how gpu() recognises a failed set-up.
  GlEnvironment() {
    std::string reason;
    void* window = Platform::createHiddenGlWindow("bench", false, reason);
    if (!window) return;
    sefra::OpenGlDeviceContext device;
    device.setHdc(window);
    auto gpu = std::make_unique<sefra::Gpu>();
    // The order matters: glewInit looks up functions through the current context, so the Gpu is
    // initialised first. It moves into the member once both have succeeded.
    if (gpu->init(device, nullptr, nullptr).isError || glewInit() != GLEW_OK) return;
    mGpu = std::move(gpu);
  }
  std::unique_ptr<sefra::Gpu> mGpu;
};

// The fixed seed gives the same bytes in every run. Each byte is the low 8 bits of one draw.
std::vector<uint8_t> randomBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  std::mt19937 random(7);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Made on the first call and then shared, at 8 bytes a pixel: 4096 x 2160 x 8 = 70,778,880 bytes.
// Callers fetch it before their timed loop, so filling it is not measured.
const std::vector<uint8_t>& b64aFrame() {
  static const std::vector<uint8_t> frame = randomBytes(static_cast<size_t>(kWidth) * kHeight * 8);
  return frame;
}

// The image gets a plain pointer to the pool, so the caller must keep the pool alive as long as
// the image may use it.
std::shared_ptr<TextureImage> textureImage(sefra::Gpu* gpu, ThreadPool* pool) {
  std::shared_ptr<void> none;
  auto image = std::make_shared<TextureImage>(gpu, none);
  image->threadPool = pool;
  return image;
}

// The ceiling: a plain copy of the same 70.8 MB.
void BM_MemcpyB64aFrame(benchmark::State& state) {
  const std::vector<uint8_t>& frame = b64aFrame();
  // The vector is filled with zeros here, so its memory is already in use before the first timed
  // copy.
  std::vector<uint8_t> copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_MemcpyB64aFrame)->Unit(benchmark::kMillisecond);

// A frame of RGBA rows, as ProRes playback decodes them, reduced by the
// factor (first argument) on a pool of that many threads (second; 0: the
// calling thread alone), as a played frame is for a viewer that shows it
// at 1/factor of its size or less.
void BM_ReduceRgbaRows(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  std::unique_ptr<ThreadPool> pool = threads > 0 ? std::make_unique<ThreadPool>("bench", threads) : nullptr;
  std::vector<uint16_t> rows(static_cast<size_t>(kWidth) * kHeight * 4);
  // Four 16-bit channels also take 8 bytes a pixel, so the sizes match exactly and the random
  // bytes serve as samples.
  std::memcpy(rows.data(), b64aFrame().data(), rows.size() * 2);
  // 4096 does not divide evenly by 3, so the size comes from reducedSize and not from a division
  // here.
  std::vector<uint16_t> out(static_cast<size_t>(reducedSize(kWidth, factor)) * reducedSize(kHeight, factor) * 4);
  for (auto _ : state) {
    reduceRows(rows.data(), kWidth, kHeight, 4, factor, out.data(), pool.get());
    benchmark::DoNotOptimize(out.data());
  }
  // Counts the bytes read from the full frame, not the smaller output, so the rates of different
  // factors can be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rows.size() * 2));
}
// Real time is used because the work of pool threads would not show in the calling thread's CPU
// time.
BENCHMARK(BM_ReduceRgbaRows)->Args({2, 0})->Args({3, 0})->Args({3, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_B64aToTexture(benchmark::State& state) {
  sefra::Gpu* gpu = GlEnvironment::gpu(state);
  if (!gpu) return;
  // Declared before the image, so it is destroyed after the image that points to it.
  ThreadPool pool("bench", static_cast<int>(state.range(0)));
  auto image = textureImage(gpu, &pool);
  const std::vector<uint8_t>& frame = b64aFrame();
  for (auto _ : state) {
    // The last argument is the length of a row in bytes: 4096 x 8 = 32,768.
    image->copyDataFrom(frame.data(), kWidth, kHeight, static_cast<size_t>(kWidth) * 8);
    glFinish();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_B64aToTexture)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the mapped transfers cost before any pixel is converted: mapping the
// texture's pixel buffer for writing and unmapping it into the texture.
void BM_MapUnmapOnly(benchmark::State& state) {
  sefra::Gpu* gpu = GlEnvironment::gpu(state);
  if (!gpu) return;
  sefra::Texture texture(gpu);
  texture.create(kWidth, kHeight, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                 GL_CLAMP_TO_EDGE);
  for (auto _ : state) {
    void* mapped = nullptr;
    // Nothing is written to the mapped memory, so what the texture holds afterwards is of no
    // account here.
    gpu->getMemoryManager()->map(texture, &mapped, 1);
    gpu->getMemoryManager()->unmap(texture, 1);
    glFinish();
  }
}
BENCHMARK(BM_MapUnmapOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds an image of three separate planes, with dimensions in the order plane, row, column. Each
// plane has one value, 7, 1007 or 2007, so they can be told apart.
Tobel::img<uint16_t> rgbPlanes() {
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<uint16_t> image(3, kHeight, kWidth, Tobel::Alignment(1, 1, 0, 1, 0), allocator);
  for (int k = 0; k < 3; ++k) image[k].fill(static_cast<uint16_t>(1000 * k + 7));
  return image;
}

// Gives the uploads and read-backs, and their plain OpenGL peers, the same kind of texture, so
// that a difference in time comes from the transfer.
sefra::Texture rgb16Texture(sefra::Gpu* gpu) {
  sefra::Texture texture(gpu);
  texture.create(kWidth, kHeight, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                 GL_CLAMP_TO_EDGE);
  return texture;
}

void BM_ImageToTexture(benchmark::State& state) {
  sefra::Gpu* gpu = GlEnvironment::gpu(state);
  if (!gpu) return;
  const Tobel::img<uint16_t> image = rgbPlanes();
  sefra::Texture texture = rgb16Texture(gpu);
  for (auto _ : state) {
    // The source has its channels in separate planes, so this includes bringing them together for
    // the texture.
    sefra::imageToTexture(image, texture);
    glFinish();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texture.getSizeInBytes()));
}
BENCHMARK(BM_ImageToTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextureToImage(benchmark::State& state) {
  sefra::Gpu* gpu = GlEnvironment::gpu(state);
  if (!gpu) return;
  Tobel::img<uint16_t> image = rgbPlanes();
  sefra::Texture texture = rgb16Texture(gpu);
  // Gives the texture defined contents before it is read back.
  sefra::imageToTexture(image, texture);
  // The result arrives in main memory, so no glFinish follows as it does after an upload.
  for (auto _ : state) sefra::textureToImage(texture, image);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texture.getSizeInBytes()));
}
BENCHMARK(BM_TextureToImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peers: the same bytes, already interleaved, through plain GL calls.
void BM_PlainTexSubImage(benchmark::State& state) {
  sefra::Gpu* gpu = GlEnvironment::gpu(state);
  if (!gpu) return;
  sefra::Texture texture = rgb16Texture(gpu);
  const std::vector<uint8_t> bytes = randomBytes(static_cast<size_t>(texture.getSizeInBytes()));
  // Tells OpenGL that rows follow each other without padding. A row here is 4096 x 6 = 24,576
  // bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (auto _ : state) {
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture.getId());
    // With no pixel buffer bound, OpenGL reads 53,084,160 bytes from this pointer, so the vector
    // must hold at least that many.
    glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_SHORT, bytes.data());
    glFinish();
  }
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainTexSubImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainGetTexImage(benchmark::State& state) {
  sefra::Gpu* gpu = GlEnvironment::gpu(state);
  if (!gpu) return;
  sefra::Texture texture = rgb16Texture(gpu);
  std::vector<uint8_t> bytes(static_cast<size_t>(texture.getSizeInBytes()));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (auto _ : state) {
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture.getId());
    // Without a bound pixel buffer this call returns when the pixels are in the vector, so it
    // needs no glFinish.
    glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGB, GL_UNSIGNED_SHORT, bytes.data());
  }
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainGetTexImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The small window just hosts the viewer. It takes the shared Gpu, so that textures made with that
// one can be used in it.
class BenchWindow : public GuiTest::TestWindow {
 public:
  explicit BenchWindow(sefra::Gpu* gpu) : TestWindow(64, 64, gpu) {}
};

// Makes buildDisplayShader callable from the benchmark and always reports that nothing is playing.
class BenchViewer : public Viewer {
 public:
  using Viewer::Viewer;
  bool isPlaying() override { return false; }
  using Viewer::buildDisplayShader;
};

// A smooth 33-point look lattice, the same for the viewer and OpenColorIO.
CLUT<RgbTriple<int>> lookLattice() {
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(33);
  for (int r = 0; r < 33; ++r)
    for (int g = 0; g < 33; ++g)
      for (int b = 0; b < 33; ++b) {
        // Blue runs fastest, then green, then red; BM_OpenColorIOCpuLook must read the points by
        // the same formula.
        RgbTriple<int>& point = lattice.m_data[(r * 33 + g) * 33 + b];
        // The divisor is the largest sum, 32 x 2047 + 32 x 10 = 65,824, so the top corner gives
        // exactly 65535. The product reaches about 4.3 billion, more than an int holds, hence the
        // LL.
        point.r = static_cast<int>((r * 2047LL + g * 10LL) * 65535 / (32 * 2047 + 320));
        point.g = g * 65535 / 32;
        // Blue takes a quarter of its weight from red: b = 16 and r = 32 give 80 x 65535 / 128 =
        // 40959.
        point.b = static_cast<int>((b * 3LL + r) * 65535 / (32 * 4));
      }
  return lattice;
}

void BM_RenderToWithLuts(benchmark::State& state) {
  sefra::Gpu* gpu = GlEnvironment::gpu(state);
  if (!gpu) return;
  BenchWindow window(gpu);
  QBaker baker(1);
  ThreadPool pool("bench", 4);
  BenchViewer viewer(&window, &baker);
  auto frame = textureImage(gpu, &pool);
  frame->copyDataFrom(b64aFrame().data(), kWidth, kHeight, static_cast<size_t>(kWidth) * 8);
  // The viewer takes up the pushed frame while drawing, so it is drawn until it shows this very
  // image. Otherwise the timed loop could start without it.
  baker.push(frame);
  while (viewer.getImage() != frame) viewer.drawEvent();
  std::vector<uint16_t> identity(65536);
  // The counter is an int because a 16-bit one would wrap to 0 and never reach 65536.
  for (int i = 0; i < 65536; ++i) identity[i] = static_cast<uint16_t>(i);
  // One table per channel. Each maps a value to itself, so the lookups cost time but leave the
  // colours to the look table.
  sefra1DLUT preLuts[3] = {sefra1DLUT(gpu), sefra1DLUT(gpu), sefra1DLUT(gpu)};
  for (sefra1DLUT& lut : preLuts) {
    lut.create();
    lut.setData(identity.data());
  }
  sefra3DLUT look(gpu);
  look.setData(lookLattice());
  viewer.setPreLuts(preLuts[0], preLuts[1], preLuts[2]);
  viewer.setLookLut(look);
  viewer.setPreLutsEnabled(true);
  viewer.setLookLutEnabled(true);
  // Comes after the tables are set and enabled, so that the shader is built for them, and before
  // the loop, so that building it is not timed.
  viewer.buildDisplayShader();
  for (auto _ : state) {
    // The texture is released at the end of each round, after glFinish has waited for the drawing
    // into it.
    sefra::Texture out = viewer.renderTo();
    glFinish();
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderToWithLuts)->Unit(benchmark::kMillisecond)->UseRealTime();

// OpenColorIO's CPU processor with the same lattice, tetrahedral, on the same
// number of pixels in float.
void BM_OpenColorIOCpuLook(benchmark::State& state) {
  const CLUT<RgbTriple<int>> lattice = lookLattice();
  // The edge length must equal the lattice's 33, as the loops below set every point.
  auto lut = OCIO::Lut3DTransform::Create(33);
  for (int r = 0; r < 33; ++r)
    for (int g = 0; g < 33; ++g)
      for (int b = 0; b < 33; ++b) {
        const RgbTriple<int>& point = lattice.m_data[(r * 33 + g) * 33 + b];
        // OpenColorIO works on floats from 0 to 1, so 65535 becomes 1.0.
        lut->setValue(r, g, b, point.r / 65535.0f, point.g / 65535.0f, point.b / 65535.0f);
      }
  lut->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
  // A raw config is enough to make a processor from a transform and needs no config file.
  OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
  OCIO::ConstCPUProcessorRcPtr cpu = config->getProcessor(lut)->getDefaultCPUProcessor();
  std::vector<float> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  std::mt19937 random(3);
  for (float& v : pixels) v = static_cast<float>(random() % 65536) / 65535.0f;
  for (auto _ : state) {
    // The processor changes pixels in place, so each round starts from a copy; otherwise it would
    // grade its own output. The copy, about 106 MB, is part of the measured time.
    std::vector<float> work(pixels);
    // Describes the memory without owning it, so work must outlive it.
    OCIO::PackedImageDesc desc(work.data(), kWidth, kHeight, 3);
    cpu->apply(desc);
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenColorIOCpuLook)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace FrameBenchCases
