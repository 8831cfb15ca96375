/*
 * Exercises the life of textures and of the objects built around them: frame buffers, pixel
 * buffers and the texture registry. The tests create an object through its class and then ask
 * OpenGL itself for sizes, bindings and parameters, so the class's own bookkeeping is checked
 * against the driver's state. Two rules recur: a refused call leaves the object unchanged and no
 * GL error pending, and a bind that ends restores the state it found or leaves nothing bound.
 * Texture copies share one GL name, so deletion is tested through the last handle.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <vector>

#include "GlTest.h"
#include "base/ErrorValue.h"
#include "sefra/FrameBuffer.h"
#include "sefra/GlError.h"
#include "sefra/PixelBuffer.h"
#include "sefra/ScopedBind.h"
#include "sefra/Texture.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "sefra/TextureManager.h"

namespace {

// The value stays at -1 if GL refuses the query, which keeps a failure apart from a true 0.
GLint integerOf(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

// Parameters are read from the bound texture, so this binds the id first. It leaves the target
// with nothing bound, whatever was bound there before.
GLint textureParameter(GLenum target, GLuint id, GLenum name) {
  glBindTexture(target, id);
  GLint value = -1;
  glGetTexParameteriv(target, name, &value);
  glBindTexture(target, 0);
  return value;
}

// The two filters differ on purpose of comparison: if minifying and magnifying were mixed up, the
// parameter checks would notice.
ErrorValue createRectangle(sefra::Texture& texture, int width, int height, int planes = 4) {
  return texture.create(width, height, planes, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                        GL_CLAMP_TO_EDGE);
}

// A context manager that only describes a device, so that a test can choose
// the renderer text the main context reports.
class DescribingContextManager : public sefra::ContextManagerBase {
 public:
  // Starts from the description of the context that is current and replaces just the renderer
  // text, so a GL context must exist before this is built.
  DescribingContextManager(sefra::Gpu* gpu, const char* renderer) : sefra::ContextManagerBase(gpu) {
    mDevice = sefra::OpenGlDeviceContext();
    mDevice.setRenderer(renderer);
  }
  ErrorValue init(void*) override { return ErrorValue(); }
  ErrorValue requestContext(sefra::ContextKey) override { return ErrorValue(); }
  ErrorValue useContext(sefra::ContextKey) override { return ErrorValue(); }
  ErrorValue releaseContext(sefra::ContextKey) override { return ErrorValue(); }
  void* getRenderingContext(sefra::ContextKey) override { return nullptr; }
  // The same description is returned whatever key is asked for, the main context's included.
  const sefra::DeviceContext* getDeviceContext(sefra::ContextKey) override { return &mDevice; }

 private:
  sefra::OpenGlDeviceContext mDevice;
};

}  // namespace

// The plane count alone selects both formats. The size follows from two bytes per sample: four
// planes of 1920 x 1080 take 16588800 bytes.
TEST_F(GlTest, PlaneCountFormChoosesSixteenBitFormats) {
  struct Case {
    int planes;
    GLint internal;
    GLenum format;
    const char* description;
  };
  const Case cases[] = {
      {4, GL_RGBA16, GL_RGBA, "1920 x 1080 Int: RGBA 16-Bit int Ext: RGBA unsigned short"},
      {3, GL_RGB16, GL_RGB, "1920 x 1080 Int: RGB 16-Bit int Ext: RGB unsigned short"},
      {1, GL_R16, GL_RED, "1920 x 1080 Int: 1-Channel 16-Bit int Ext: R unsigned short"},
  };
  for (const Case& c : cases) {
    sefra::Texture texture(mGpu.get());
    EXPECT_FALSE(texture.isCreated());
    // The name is built from the GL id, which is 0 until the texture is created and has to be
    // asked for again afterwards.
    EXPECT_EQ(texture.getUniformName(), "uTex0");
    ErrorValue created = createRectangle(texture, 1920, 1080, c.planes);
    ASSERT_FALSE(created.isError) << created.message;
    EXPECT_TRUE(texture.isCreated());
    EXPECT_EQ(texture.getInternalFormat().get(), c.internal);
    EXPECT_EQ(texture.getExternalFormat().getFormat(), c.format);
    EXPECT_EQ(texture.getExternalFormat().getType(), static_cast<uint32_t>(GL_UNSIGNED_SHORT));
    EXPECT_EQ(texture.getSizeInBytes(), 1920LL * 1080 * 2 * c.planes);
    EXPECT_EQ(texture.getDescription(), c.description);
    EXPECT_EQ(texture.getTargetName(), "GL_TEXTURE_RECTANGLE_ARB");
    EXPECT_EQ(texture.getUniformName(), "uTex" + std::to_string(texture.getId()));
    EXPECT_EQ(textureParameter(GL_TEXTURE_RECTANGLE_ARB, texture.getId(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_RECTANGLE_ARB, texture.getId(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // Creation leaves unit 0 active, nothing bound and the target disabled.
    EXPECT_EQ(integerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integerOf(GL_TEXTURE_BINDING_RECTANGLE_ARB), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
  }
}

TEST_F(GlTest, RefusedCreationsChangeNothingAndKeepNoName) {
  // The limit comes from the driver, so the oversized request is just one texel too wide on
  // whatever GPU runs the test.
  const GLint limit = integerOf(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB);
  const std::string tooLarge = std::to_string(limit) +
                               " is the maximum width or height for a texture this GPU is supporting. Requested " +
                               std::to_string(limit + 1) + " x 16.";
  struct Case {
    int width;
    int target;
    int minFilter;
    int wrapT;
    std::string cause;
  };
  // Each case breaks one rule and keeps the others: the width, the target, the minifying filter or
  // the wrapping. The message can therefore be tied to its cause.
  const Case cases[] = {
      {limit + 1, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_CLAMP_TO_EDGE, tooLarge},
      {16, GL_TEXTURE_1D, GL_LINEAR, GL_CLAMP_TO_EDGE, "Unknown texture format."},
      {16, GL_TEXTURE_2D, GL_LINEAR_MIPMAP_NEAREST, GL_CLAMP_TO_EDGE, "Unknown filter type."},
      {16, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_REPEAT,
       "GL_TEXTURE_RECTANGLE_ARB and repeated wrapping is not supported on most gfx hardware."},
  };
  for (const Case& c : cases) {
    sefra::Texture texture(mGpu.get());
    sefraTextureInternalFormat internal;
    internal.choose(4, 8);
    sefraTextureExternalFormat external;
    external.choose(4, 8);
    ErrorValue result = texture.create(c.width, 16, internal, external, c.target, c.minFilter, GL_NEAREST,
                                       GL_CLAMP_TO_EDGE, c.wrapT);
    // The description shows 0 x 0 and unknown formats because a refused request stores neither its
    // size nor its formats.
    EXPECT_EQ(result.message, "Error creating texture (0 x 0 Int: Unknown Ext: Unknown Unknown).\n  - " + c.cause);
    EXPECT_FALSE(texture.isCreated());
    EXPECT_EQ(texture.getId(), 0u);
  }
  EXPECT_FALSE(sefra::getGlError(nullptr).isError);

  // A failure after the name was generated frees the name.
  sefra::Texture refused(mGpu.get());
  sefraTextureInternalFormat internal;
  internal.choose(4, 16);
  sefraTextureExternalFormat unknown;
  unknown.set(0x1234, GL_UNSIGNED_SHORT);
  const ErrorValue failed = refused.create(8, 8, internal, unknown, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST,
                                           GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  // The wording is left open here; what counts is that the id is back at 0 and that no GL error
  // stays behind.
  EXPECT_TRUE(failed.isError);
  EXPECT_EQ(refused.getId(), 0u);
  EXPECT_FALSE(refused.isCreated());
  EXPECT_FALSE(sefra::getGlError(nullptr).isError);

  sefra::Texture texture(mGpu.get());
  ASSERT_FALSE(createRectangle(texture, 64, 32).isError);
  const GLuint id = texture.getId();
  EXPECT_EQ(createRectangle(texture, 8, 8).message, "Texture has already been created.");
  EXPECT_EQ(texture.createLike(8, 8, texture).message, "Texture has already been created.");
  // This form puts the description of the existing 64 x 32 texture in front of the cause, while
  // the two calls above return the cause alone.
  EXPECT_EQ(texture.create(8, 8, texture.getInternalFormat(), texture.getExternalFormat(), GL_TEXTURE_2D, GL_LINEAR,
                           GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
                .message,
            "Error creating texture (64 x 32 Int: RGBA 16-Bit int Ext: RGBA unsigned short).\n  - "
            "Texture has already been created.");
  EXPECT_EQ(texture.getId(), id);
  EXPECT_EQ(texture.getWidth(), 64);
}

TEST_F(GlTest, CopiesShareTheTextureWhichGoesWithTheLastHandle) {
  auto first = std::make_unique<sefra::Texture>(mGpu.get());
  // The copy is taken before creation, yet it sees the texture created through the first handle,
  // because both refer to the same storage.
  sefra::Texture second(*first);
  ASSERT_FALSE(createRectangle(*first, 16, 16).isError);
  EXPECT_TRUE(second.isCreated());
  const GLuint id = second.getId();
  first.reset();
  EXPECT_TRUE(glIsTexture(id));
  // Assigning a fresh texture drops the last handle on the old storage, and that deletes the GL
  // name.
  second = sefra::Texture(mGpu.get());
  EXPECT_FALSE(glIsTexture(id));
}

TEST_F(GlTest, CubesMappedTexturesAndUnits) {
  sefra::Texture cube(mGpu.get());
  sefraTextureInternalFormat internal;
  internal.set(GL_RGB32F_ARB);
  sefraTextureExternalFormat external;
  external.set(GL_RGB, GL_FLOAT);
  // For a 3D target the width is the edge of a cube. The height of 1 is kept as given, while the
  // storage is 33 x 33 x 33 texels of three 4-byte floats, 431244 bytes.
  ASSERT_FALSE(cube.create(33, 1, internal, external, GL_TEXTURE_3D, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                           GL_CLAMP_TO_EDGE)
                   .isError);
  EXPECT_EQ(cube.getHeight(), 1);
  EXPECT_EQ(cube.getSizeInBytes(), 33LL * 33 * 33 * 12);
  EXPECT_EQ(cube.getTargetName(), "Unknown");
  glBindTexture(GL_TEXTURE_3D, cube.getId());
  GLint depth = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
  glBindTexture(GL_TEXTURE_3D, 0);
  EXPECT_EQ(depth, 33);

  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, 4, 4, 0, GL_RGBA, GL_UNSIGNED_SHORT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  sefra::Texture adopted(mGpu.get());
  ASSERT_FALSE(adopted.mapExisting(name, 4, 4, 4).isError);
  // The name was set up as a 2D texture, but an adopted texture reports the rectangle target.
  EXPECT_EQ(adopted.getTarget(), static_cast<uint32_t>(GL_TEXTURE_RECTANGLE_ARB));
  // A handle that already has a texture refuses a second mapping, even of the same name.
  EXPECT_EQ(adopted.mapExisting(name, 4, 4, 4).message,
            "Error mapping on existing OpenGL texture\n  - Cannot use a valid texture for mapping.");
  // Detaching hands the name back and empties the handle, so the test has to delete the name
  // itself.
  EXPECT_EQ(adopted.detach(), name);
  EXPECT_FALSE(adopted.isCreated());
  glDeleteTextures(1, &name);

  sefra::Texture texture(mGpu.get());
  ASSERT_FALSE(createRectangle(texture, 8, 8).isError);
  {
    // Unit 14 is the highest one accepted, as the refusal of 15 below shows.
    sefra::scoped_bind bound(&texture, 14);
    EXPECT_EQ(integerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE14);
    EXPECT_EQ(integerOf(GL_TEXTURE_BINDING_RECTANGLE_ARB), static_cast<GLint>(texture.getId()));
  }
  EXPECT_EQ(integerOf(GL_TEXTURE_BINDING_RECTANGLE_ARB), 0);
  // Unit 0 is selected again so that the refused bind starts from a known unit.
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(texture.bind(15).message,
            "Error binding texture.\n  - Error binding texture.\n  - Texture unit 15 is outside 0 to 14.");
  // The scoped bind has been balanced by its unbind, and the refused one was not counted.
  EXPECT_EQ(texture.getBindCount(), 0u);
}

// Asks for linear minifying each time; on renderers whose text names AMD or ATI the texture must
// end up with nearest instead, while llvmpipe keeps linear.
TEST_F(GlTest, AtiAndAmdRenderersGetNearestFiltering) {
  for (const char* renderer : {"AMD Radeon Pro", "ATI FirePro", "llvmpipe"}) {
    // A fresh Gpu per renderer keeps the rounds apart. Locals are destroyed in reverse order, so
    // the texture goes before the manager and the Gpu it was made with.
    sefra::Gpu gpu;
    DescribingContextManager contexts(&gpu, renderer);
    sefra::OpenGlDeviceContext device;
    ASSERT_FALSE(gpu.init(device, &contexts, nullptr).isError);
    sefra::Texture texture(&gpu);
    ASSERT_FALSE(createRectangle(texture, 8, 8).isError);
    const GLint expected = std::string(renderer) == "llvmpipe" ? GL_LINEAR : GL_NEAREST;
    EXPECT_EQ(textureParameter(GL_TEXTURE_RECTANGLE_ARB, texture.getId(), GL_TEXTURE_MIN_FILTER), expected)
        << renderer;
    EXPECT_EQ(textureParameter(GL_TEXTURE_RECTANGLE_ARB, texture.getId(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  }
}

TEST_F(GlTest, FrameBufferAttachmentsAndRefusals) {
  sefra::FrameBuffer empty(mGpu.get());
  EXPECT_EQ(empty.attach(std::vector<sefra::Texture*>{}, false).message,
            "Error creating framebuffer.\n  - Could not assign empty texture list.");
  EXPECT_FALSE(empty.isValid());
  // The frame buffer never became valid, so binding it is an error and not a silent bind of name
  // 0.
  EXPECT_EQ(empty.bind(0).message,
            "Error binding texture.\n  - Error binding framebuffer.\n  - Frame buffer is invalid.");

  sefra::Texture uncreated(mGpu.get());
  sefra::FrameBuffer invalid(mGpu.get());
  EXPECT_EQ(invalid.attach(&uncreated, false).message,
            "Error creating framebuffer.\n  - Could not assign texture 0. The texture is invalid.");

  // The class accepts at most 16 attachments, or fewer if the hardware has fewer; one texture more
  // than that must be refused.
  const GLint maximum = std::min(integerOf(GL_MAX_COLOR_ATTACHMENTS_EXT), 16);
  std::vector<sefra::Texture> textures(static_cast<size_t>(maximum) + 1, sefra::Texture(mGpu.get()));
  std::vector<sefra::Texture*> many;
  for (sefra::Texture& texture : textures) {
    // The vector was filled with copies of one texture, which all share its storage. Without a new
    // texture in each element the second creation would fail as already created.
    texture = sefra::Texture(mGpu.get());
    ASSERT_FALSE(createRectangle(texture, 4, 4).isError);
    // The pointers stay valid because the vector is not resized after this.
    many.push_back(&texture);
  }
  sefra::FrameBuffer tooMany(mGpu.get());
  EXPECT_EQ(tooMany.attach(many, false).message,
            "Error creating framebuffer.\n  - Could not attach " + std::to_string(maximum + 1) +
                " textures to framebuffer. The hardware supports only " + std::to_string(maximum) + " attachments.");
}

TEST_F(GlTest, FrameBufferBindSetsUpTexelCoordinatesAndRestoresThePreviousTarget) {
  sefra::Texture large(mGpu.get());
  sefra::Texture tall(mGpu.get());
  ASSERT_FALSE(createRectangle(large, 1920, 1080).isError);
  ASSERT_FALSE(createRectangle(tall, 64, 2000).isError);
  sefra::FrameBuffer frameBuffer(mGpu.get());
  // Asking for depth adds a renderbuffer, whose 24-bit format is read back from GL below.
  // Attaching must leave no frame buffer bound.
  ASSERT_FALSE(frameBuffer.attach(&large, true).isError);
  EXPECT_EQ(integerOf(GL_FRAMEBUFFER_BINDING_EXT), 0);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, frameBuffer.getStorage()->mRenderbuffer);
  GLint depthFormat = 0;
  glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT, &depthFormat);
  EXPECT_EQ(depthFormat, GL_DEPTH_COMPONENT24);
  const GLuint firstName = frameBuffer.getId();
  // A second attach frees the names of the first; the size only grows.
  ASSERT_FALSE(frameBuffer.attach(&tall, false).isError);
  EXPECT_FALSE(glIsFramebufferEXT(firstName));
  // The larger of each side is kept: 1920 from the first texture and 2000 from the second,
  // although the texture now attached is only 64 wide.
  EXPECT_EQ(frameBuffer.getStorage()->mWidth, 1920);
  EXPECT_EQ(frameBuffer.getStorage()->mHeight, 2000);

  sefra::Texture outer(mGpu.get());
  ASSERT_FALSE(createRectangle(outer, 8, 8).isError);
  sefra::FrameBuffer* outerTarget = outer.getFrameBuffer(false);
  // Another target is bound around the inner one, so restoring the previous binding can be told
  // apart from simply binding 0.
  sefra::scoped_bind outerBound(outerTarget);
  {
    sefra::scoped_bind bound(&frameBuffer);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 1920, 2000}));
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // 2 / width and -2 / height map one unit to one texel, with y pointing down, over the full
    // viewport.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 1920);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 2000);
    EXPECT_EQ(integerOf(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0_EXT);
    EXPECT_EQ(integerOf(GL_MATRIX_MODE), GL_MODELVIEW);
  }
  EXPECT_EQ(integerOf(GL_FRAMEBUFFER_BINDING_EXT), static_cast<GLint>(outerTarget->getId()));
}

TEST_F(GlTest, PixelBuffersAreSizedForTheirTexture) {
  sefra::PixelBuffer buffer(mGpu.get());
  // A null texture is refused with a message and leaves the buffer invalid.
  EXPECT_EQ(buffer.attach(nullptr, 1).message, "Could not assign texture. The texture is invalid.");
  EXPECT_FALSE(buffer.isValid());

  sefra::Texture texture(mGpu.get());
  ASSERT_FALSE(createRectangle(texture, 1920, 1080).isError);
  // The argument 2 is reported back as mode 1, the upload direction, whose target is the unpack
  // buffer; 0 below selects the pack buffer for reading back.
  ASSERT_FALSE(buffer.attach(&texture, 2).isError);
  EXPECT_TRUE(buffer.isValid());
  EXPECT_EQ(buffer.getMode(), 1);
  EXPECT_EQ(buffer.getTarget(), static_cast<uint32_t>(GL_PIXEL_UNPACK_BUFFER_ARB));
  {
    sefra::scoped_bind bound(&buffer);
    EXPECT_EQ(integerOf(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB), static_cast<GLint>(buffer.getId()));
    GLint size = 0;
    glGetBufferParameterivARB(GL_PIXEL_UNPACK_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
    // 1920 x 1080 texels of four 2-byte samples.
    EXPECT_EQ(size, 16588800);
    GLint usage = 0;
    glGetBufferParameterivARB(GL_PIXEL_UNPACK_BUFFER_ARB, GL_BUFFER_USAGE_ARB, &usage);
    EXPECT_EQ(usage, GL_STREAM_DRAW_ARB);
  }
  EXPECT_EQ(integerOf(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB), 0);
  const GLuint first = buffer.getId();
  ASSERT_FALSE(buffer.attach(&texture, 0).isError);
  // Attaching again replaces the buffer, so the name taken before is dead and must not be kept by
  // callers.
  EXPECT_FALSE(glIsBufferARB(first));
  EXPECT_EQ(buffer.getTarget(), static_cast<uint32_t>(GL_PIXEL_PACK_BUFFER_ARB));
}

// Rows go into the texture's storage and nowhere else; rows outside it, or
// of a 3D texture, are refused and change nothing.
TEST_F(GlTest, UploadedRowsLandWhereTheySayAndRowsOutsideAreRefused) {
  constexpr int kWidth = 3, kHeight = 5, kSamples = kWidth * 4;
  sefra::Texture texture(mGpu.get());
  ASSERT_FALSE(createRectangle(texture, kWidth, kHeight).isError);
  std::vector<uint16_t> whole(static_cast<size_t>(kSamples) * kHeight, 100);
  ASSERT_FALSE(texture.upload(whole.data()).isError);
  // Two rows of 12 samples each, 24 in all, for rows 2 and 3 of the texture.
  const std::vector<uint16_t> rows(static_cast<size_t>(kSamples) * 2, 700);
  ASSERT_FALSE(texture.uploadRows(2, 2, rows.data()).isError);
  // The ranges start before row 0, end at row 6 of 5 (4 + 2 and 0 + 6) or have a negative count.
  // The source holds two rows, so a range of six has to be refused before any data is read.
  for (const auto& [first, count] : {std::pair{-1, 1}, {4, 2}, {0, 6}, {1, -1}})
    EXPECT_TRUE(texture.uploadRows(first, count, rows.data()).isError) << first << " " << count;
  std::vector<uint16_t> read(whole.size());
  ASSERT_FALSE(texture.download(read.data()).isError);
  // The first sample of each row stands for the row: 2 and 3 show the new value, and their
  // neighbours keep 100.
  for (int row = 0; row < kHeight; ++row)
    EXPECT_EQ(read[static_cast<size_t>(row) * kSamples], row == 2 || row == 3 ? 700 : 100) << row;
}

// The registry keeps plain entries, not a set: adding the first texture twice makes three entries.
// Removing it takes out both of its entries at once, and removing it again changes nothing. The
// textures are never created here.
TEST(TextureRegistry, AddedTexturesStayListedUntilRemoved) {
  sefra::Gpu gpu;
  sefra::Texture first(&gpu);
  sefra::Texture second(&gpu);
  sefraTextureManager* registry = gpu.getTextureManager();
  registry->add(&first);
  registry->add(&second);
  registry->add(&first);
  EXPECT_EQ(registry->getCount(), 3u);
  registry->remove(&first);
  EXPECT_EQ(registry->getCount(), 1u);
  registry->remove(&first);
  registry->remove(&second);
  EXPECT_EQ(registry->getCount(), 0u);
}
