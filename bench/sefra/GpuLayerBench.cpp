/*
 * Times the OpenGL layer (mapped uploads, the display shader, cube uploads, previews and image
 * transfers both ways) beside references that do like work with memcpy, OpenColorIO or plain GL
 * calls. The GL cases share one environment, made on first use, and give up early when it is not
 * available; the host-only cases run without it. Commands that GL may queue are followed by
 * glFinish inside the loop, as the clock could otherwise stop before the work is done. Pixel noise
 * comes from a fixed seed, so runs are comparable.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <OpenColorIO/OpenColorIO.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "luts/CLUT.h"
#include "platform/gui/GlContext.h"
#include "sefra/ContextManagerBase.h"
#include "sefra/FrameBuffer.h"
#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"
#include "sefra/ScopedBind.h"
#include "sefra/Shader.h"
#include "sefra/Texture.h"
#include "sefra/TextureCopies.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "sefra/sefraMatrix.h"
#include "sefra/sefraMemoryManager.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace GpuLayerBenchCases {

namespace OCIO = OCIO_NAMESPACE;

namespace {

// A hidden window whose main context stays current for the whole run.
class GlEnvironment {
 public:
  // Returns null after marking the benchmark as skipped, so callers must return at once. A set-up
  // that failed is kept with an empty mGpu and not tried again; each later call then reports the
  // same error.
  static GlEnvironment* get(benchmark::State& state) {
    static std::unique_ptr<GlEnvironment> environment;
    if (!environment && std::getenv("DISPLAY")) environment.reset(new GlEnvironment);
    if (!environment || !environment->mGpu) {
      state.SkipWithError("no OpenGL display (run under xvfb-run)");
      return nullptr;
    }
    return environment.get();
  }
  sefra::Gpu* gpu() { return mGpu.get(); }

 private:
  // Failure shows only as mGpu staying null, which get tests.
  GlEnvironment() {
    std::string reason;
    void* window = Platform::createHiddenGlWindow("bench", false, reason);
    if (!window) return;
    sefra::OpenGlDeviceContext device;
    device.setHdc(window);
    auto gpu = std::make_unique<sefra::Gpu>();
    // The order matters: glewInit needs a current context, so it runs after init, and not at all
    // if init failed.
    if (gpu->init(device, nullptr, nullptr).isError || glewInit() != GLEW_OK) return;
    mGpu = std::move(gpu);
  }
  std::unique_ptr<sefra::Gpu> mGpu;
};

sefra::Texture makeImage(sefra::Gpu* gpu, int width, int height) {
  sefra::Texture texture(gpu);
  // Rectangle textures are addressed in texels, not from 0 to 1, which is why the shader samples
  // them with texture2DRect.
  texture.create(width, height, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                 GL_CLAMP_TO_EDGE);
  return texture;
}

std::vector<uint16_t> randomPixels(size_t count) {
  std::vector<uint16_t> pixels(count);
  // The fixed seed gives the same pixels on every call and in every run.
  std::mt19937 random(4096);
  // The generator yields 32 bits; the cast keeps the low 16.
  for (uint16_t& value : pixels) value = static_cast<uint16_t>(random());
  return pixels;
}

// Four 16-bit channels are 8 bytes a pixel: 70,778,880 bytes in all. Half this number is the count
// of 16-bit samples.
constexpr size_t k4kBytes = 4096ull * 2160 * 8;

// A 4096 x 2160 RGBA16 frame through the mapped pixel-buffer path.
void BM_MappedUpload4k(benchmark::State& state) {
  GlEnvironment* gl = GlEnvironment::get(state);
  if (!gl) return;
  sefra::Texture frame = makeImage(gl->gpu(), 4096, 2160);
  const std::vector<uint16_t> pixels = randomPixels(k4kBytes / 2);
  sefraMemoryManager* memory = gl->gpu()->getMemoryManager();
  for (auto _ : state) {
    void* mapped = nullptr;
    // The cost of mapping, the copy into the mapped memory and unmapping are all timed, as
    // together they make up one upload.
    if (memory->map(frame, &mapped, 1).isError) {
      state.SkipWithError("map failed");
      break;
    }
    std::memcpy(mapped, pixels.data(), k4kBytes);
    memory->unmap(frame, 1);
    // Waits until the driver has finished the frame, so the transfer itself is counted.
    glFinish();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k4kBytes));
}
BENCHMARK(BM_MappedUpload4k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes copied in host memory: the ceiling of the upload.
void BM_Memcpy4k(benchmark::State& state) {
  const std::vector<uint16_t> source = randomPixels(k4kBytes / 2);
  std::vector<uint16_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), k4kBytes);
    benchmark::DoNotOptimize(target.data());
    // Makes the compiler treat the written memory as read, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k4kBytes));
}
BENCHMARK(BM_Memcpy4k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The look shared by the display shader and OpenColorIO: three pre-LUTs, a
// matrix and a 33-point cube.
struct Look {
  // One entry for each 16-bit value, so a table lookup needs no interpolation.
  std::vector<uint16_t> tables[3];
  // Row by row, each summing to 1, so equal red, green and blue stay equal through the matrix.
  std::vector<float> matrix{1.1f, -0.05f, -0.05f, -0.1f, 1.2f, -0.1f, 0.02f, -0.12f, 1.1f};
  CLUT<RgbTriple<int>> cube;

  Look() {
    for (int c = 0; c < 3; ++c) {
      tables[c].resize(65536);
      for (int i = 0; i < 65536; ++i) {
        // The exponents are 0.8, 0.9 and 1.0, so the third table is in effect the identity.
        tables[c][i] = static_cast<uint16_t>(std::lround(std::pow(i / 65535.0, 0.8 + 0.1 * c) * 65535));
      }
    }
    cube.resize(33);
    for (int r = 0; r < 33; ++r) {
      for (int g = 0; g < 33; ++g) {
        for (int b = 0; b < 33; ++b) {
          const double v[3] = {r / 32.0, g / 32.0, b / 32.0};
          // Blue runs fastest and red slowest: r 1, g 2, b 3 lands at (33 + 2) x 33 + 3 = 1158.
          // The OpenColorIO case reads the cube with the same formula. Blue output also depends on
          // red, so three separate curves could not replace this cube.
          cube.m_data[(r * 33 + g) * 33 + b] =
              RgbTriple<int>{static_cast<int>(std::pow(v[0], 0.9) * 65535), static_cast<int>(v[1] * v[1] * 65535),
                             static_cast<int>((0.3 * v[0] + 0.7 * v[2]) * 65535)};
        }
      }
    }
  }
};

// Builds the fragment shader in the order of the look: pre-LUTs, matrix, cube. The sampler names
// come from the LUT objects themselves, so the caller must bind these same objects.
std::string displayShader(const sefra1DLUT (&luts)[3], const sefraMatrix& matrix, const sefra3DLUT& cube) {
  std::string text = "#version 120\n#extension GL_ARB_texture_rectangle : enable\nuniform sampler2DRect uImage;\n";
  for (const sefra1DLUT& lut : luts) text += "uniform sampler2DRect " + lut.getUniformName() + ";\n";
  text += "uniform sampler3D " + cube.getUniformName() + ";\nvoid main() {\n";
  text += "vec4 inColor = texture2DRect(uImage, gl_TexCoord[0].st);\n";
  // Divides the 16-bit value by 256, leaving the high byte as the whole part and the low byte as
  // the fraction: 4660 (0x1234) gives 18.203, which is 18 and 52/256. It is taken before any
  // channel of inColor is overwritten.
  text += "vec4 preLookup = inColor * (65535.0 / 256.0);\n";
  const char* const channels[3] = {"r", "g", "b"};
  for (int c = 0; c < 3; ++c) {
    text += luts[c].getLookupCode(std::string("preLookup.") + channels[c], std::string("inColor.") + channels[c]);
    text += "\n";
  }
  text += "vec3 tmpMatrix = inColor.rgb;\n" + matrix.getCode("tmpMatrix", "tmpMatrix", true) +
          "\ninColor.rgb = tmpMatrix;\n";
  text += cube.getInterpolationCode("inColor.rgb", "inColor.rgb", 1);
  text += "gl_FragColor = inColor;\n}\n";
  return text;
}

// The display shader over a 1920 x 1080 frame into a frame buffer.
void BM_DisplayShader1080p(benchmark::State& state) {
  GlEnvironment* gl = GlEnvironment::get(state);
  if (!gl) return;
  sefra::Gpu* gpu = gl->gpu();
  const Look look;
  sefra::Texture image = makeImage(gpu, 1920, 1080);
  // Uploaded once, so the loop times drawing and not the transfer.
  image.upload(randomPixels(1920 * 1080 * 4).data());
  sefra::Texture output = makeImage(gpu, 1920, 1080);
  sefra1DLUT luts[3] = {sefra1DLUT(gpu), sefra1DLUT(gpu), sefra1DLUT(gpu)};
  for (int c = 0; c < 3; ++c) {
    luts[c].createFromData(GL_R16);
    luts[c].setData(look.tables[c].data());
  }
  sefraMatrix matrix;
  matrix.setContent(look.matrix);
  sefra3DLUT cube(gpu);
  cube.setData(look.cube);
  sefra::Shader shader(gpu);
  const ErrorValue built = shader.apply(
      "", "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n",
      displayShader(luts, matrix, cube));
  if (built.isError) {
    state.SkipWithError(built.message.c_str());
    return;
  }
  // The position in this array decides the texture unit: entry 0 goes to unit 1 and the cube to
  // unit 4, leaving unit 0 for the image.
  sefra::Texture* samplers[4] = {&luts[0], &luts[1], &luts[2], &cube};
  sefra::scoped_bind target(output.getFrameBuffer(false));
  // Bound before the uniforms are set, since GL sets uniforms on the program in use. Both scoped
  // binds last until the function ends.
  sefra::scoped_bind program(&shader);
  shader.setUniform("uImage", 0);
  for (int i = 0; i < 4; ++i) {
    samplers[i]->bind(i + 1);
    shader.setUniform(samplers[i]->getUniformName(), i + 1);
  }
  glColor4f(1, 1, 1, 1);
  for (auto _ : state) {
    image.render(0, 0, 0, 0);
    glFinish();
  }
  for (sefra::Texture* sampler : samplers) sampler->unbind();
  // Items are pixels, 2,073,600 an iteration, so the rate compares directly with the OpenColorIO
  // case.
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_DisplayShader1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// OpenColorIO's CPU processor on the same look and 16-bit pixels.
void BM_OcioCpu1080p(benchmark::State& state) {
  const Look look;
  auto group = OCIO::GroupTransform::Create();
  auto preLuts = OCIO::Lut1DTransform::Create(65536, false);
  for (unsigned long i = 0; i < 65536; ++i) {
    // OpenColorIO works on values from 0 to 1, so the 16-bit entries are scaled down here and
    // again for the cube.
    preLuts->setValue(i, look.tables[0][i] / 65535.0f, look.tables[1][i] / 65535.0f, look.tables[2][i] / 65535.0f);
  }
  group->appendTransform(preLuts);
  auto matrix = OCIO::MatrixTransform::Create();
  // The 3 x 3 matrix sits in the upper left of a row-major 4 x 4; the last row and column pass
  // alpha through.
  const double m44[16] = {look.matrix[0], look.matrix[1], look.matrix[2], 0, look.matrix[3], look.matrix[4],
                          look.matrix[5], 0, look.matrix[6], look.matrix[7], look.matrix[8], 0, 0, 0, 0, 1};
  matrix->setMatrix(m44);
  group->appendTransform(matrix);
  // The matrix can leave the range 0 to 1: pure red becomes (1.1, -0.1, 0.02). The clamp brings it
  // back before the cube.
  auto clamp = OCIO::RangeTransform::Create();
  clamp->setMinInValue(0.0);
  clamp->setMaxInValue(1.0);
  clamp->setMinOutValue(0.0);
  clamp->setMaxOutValue(1.0);
  group->appendTransform(clamp);
  auto cube = OCIO::Lut3DTransform::Create(33);
  cube->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
  for (unsigned long r = 0; r < 33; ++r) {
    for (unsigned long g = 0; g < 33; ++g) {
      for (unsigned long b = 0; b < 33; ++b) {
        const RgbTriple<int>& v = look.cube.m_data[(r * 33 + g) * 33 + b];
        cube->setValue(r, g, b, v.r / 65535.0f, v.g / 65535.0f, v.b / 65535.0f);
      }
    }
  }
  group->appendTransform(cube);
  // A raw config is enough, as the group spells out every step and names no colour space.
  OCIO::ConstProcessorRcPtr processor = OCIO::Config::CreateRaw()->getProcessor(group);
  OCIO::ConstCPUProcessorRcPtr cpu =
      processor->getOptimizedCPUProcessor(OCIO::BIT_DEPTH_UINT16, OCIO::BIT_DEPTH_UINT16, OCIO::OPTIMIZATION_DEFAULT);
  std::vector<uint16_t> pixels = randomPixels(1920 * 1080 * 4);
  // apply works in place. Without a fresh copy for each pass, later passes would grade pixels that
  // were already graded; the copy is made with the timer paused.
  const std::vector<uint16_t> source = pixels;
  for (auto _ : state) {
    state.PauseTiming();
    pixels = source;
    state.ResumeTiming();
    OCIO::PackedImageDesc image(pixels.data(), 1920, 1080, OCIO::CHANNEL_ORDERING_RGBA, OCIO::BIT_DEPTH_UINT16,
                                OCIO::AutoStride, OCIO::AutoStride, OCIO::AutoStride);
    cpu->apply(image);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_OcioCpu1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// A preview: 1920 x 1080 scaled to 384 x 216 into a new texture.
void BM_CopyToPreview(benchmark::State& state) {
  GlEnvironment* gl = GlEnvironment::get(state);
  if (!gl) return;
  sefra::Texture frame = makeImage(gl->gpu(), 1920, 1080);
  frame.upload(randomPixels(1920 * 1080 * 4).data());
  for (auto _ : state) {
    // A reduction by 5 in both directions. The new texture is made and destroyed in each pass, so
    // that cost is included.
    sefra::Texture preview = frame.copyTo(384, 216);
    glFinish();
    benchmark::DoNotOptimize(preview.getId());
  }
}
BENCHMARK(BM_CopyToPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// Uploading a 65-point cube into its existing texture.
void BM_Lut3dUpload65(benchmark::State& state) {
  GlEnvironment* gl = GlEnvironment::get(state);
  if (!gl) return;
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(65);
  // 65 cubed is 274,625 points, more than 16 bits can count, so the values wrap: point 65536 gets
  // red 0 again.
  for (int i = 0; i < 65 * 65 * 65; ++i) lattice.m_data[i] = RgbTriple<int>{i % 65536, (i * 3) % 65536, 7};
  sefra3DLUT cube(gl->gpu());
  // The first call is left out of the timing, so the loop measures refilling a texture that
  // already exists.
  cube.setData(lattice);
  for (auto _ : state) {
    cube.setData(lattice);
    glFinish();
  }
}
BENCHMARK(BM_Lut3dUpload65)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int k4kWidth = 4096;
constexpr int k4kHeight = 2160;

// A 4096 x 2160 16-bit RGB frame of random samples, for the image copies.
Tobel::img<unsigned short> randomFrame4k() {
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> frame(3, k4kHeight, k4kWidth, Tobel::Alignment(), allocator);
  const std::vector<uint16_t> samples = randomPixels(size_t{k4kWidth} * k4kHeight * 3);
  // Walks the samples as one packed run, plane after plane. The image is written through line(y),
  // so its rows may be padded without harm.
  const uint16_t* next = samples.data();
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < k4kHeight; ++y, next += k4kWidth)
      std::memcpy(frame[k].line(y), next, sizeof(uint16_t) * k4kWidth);
  return frame;
}

// The image copies, one direction at a time, beside the driver's own copy of
// the same 16-bit RGB frame into (and out of) the same kind of texture: plain
// glTexSubImage2D and glGetTexImage from interleaved host memory.
sefra::Texture* frameTexture(benchmark::State& state) {
  GlEnvironment* gl = GlEnvironment::get(state);
  if (!gl) return nullptr;
  // Made once and shared by the four image cases, so its content carries over from one to the
  // next. If creation fails it stays null and every case is skipped. As it is built after the
  // environment, it is destroyed before it at exit, while the Gpu still exists.
  static std::unique_ptr<sefra::Texture> texture = [gpu = gl->gpu()] {
    auto made = std::make_unique<sefra::Texture>(gpu);
    if (made->create(k4kWidth, k4kHeight, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                     GL_CLAMP_TO_EDGE)
            .isError)
      made.reset();
    return made;
  }();
  if (!texture) state.SkipWithError("texture not made");
  return texture.get();
}

void countFrames(benchmark::State& state) {
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ImageToTexture4k(benchmark::State& state) {
  sefra::Texture* texture = frameTexture(state);
  if (!texture) return;
  const Tobel::img<unsigned short> frame = randomFrame4k();
  // An untimed first call, so that any one-off set-up stays out of the loop.
  sefra::imageToTexture(frame, *texture);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sefra::imageToTexture(frame, *texture));
    glFinish();
  }
  countFrames(state);
}
BENCHMARK(BM_ImageToTexture4k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PlainTexSubImage4k(benchmark::State& state) {
  sefra::Texture* texture = frameTexture(state);
  if (!texture) return;
  std::vector<unsigned short> pixels(size_t{k4kWidth} * k4kHeight * 3, 0x1234);
  // The rows are packed, 4096 x 3 x 2 = 24,576 bytes each. This is context state and stays set
  // after the benchmark.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture->getId());
  for (auto _ : state) {
    glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, k4kWidth, k4kHeight, GL_RGB, GL_UNSIGNED_SHORT, pixels.data());
    glFinish();
  }
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
  countFrames(state);
}
BENCHMARK(BM_PlainTexSubImage4k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_TextureToImage4k(benchmark::State& state) {
  sefra::Texture* texture = frameTexture(state);
  if (!texture) return;
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> back(3, k4kHeight, k4kWidth, Tobel::Alignment(), allocator);
  sefra::textureToImage(*texture, back);
  // No glFinish is needed, because the pixels are wanted in host memory, unlike in the upload
  // cases.
  for (auto _ : state) benchmark::DoNotOptimize(sefra::textureToImage(*texture, back));
  countFrames(state);
}
BENCHMARK(BM_TextureToImage4k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PlainGetTexImage4k(benchmark::State& state) {
  sefra::Texture* texture = frameTexture(state);
  if (!texture) return;
  // glGetTexImage is told no buffer length, so the vector must hold the whole frame: 53,084,160
  // bytes.
  std::vector<unsigned short> pixels(size_t{k4kWidth} * k4kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture->getId());
  // Reading into host memory returns only when the pixels are there, so the call is its own wait.
  for (auto _ : state) glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGB, GL_UNSIGNED_SHORT, pixels.data());
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
  countFrames(state);
}
BENCHMARK(BM_PlainGetTexImage4k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

}  // namespace GpuLayerBenchCases
