/*
 * Runs transition nodes, which convert between CPU images, OpenGL textures and CUDA images, on a
 * real GL context. A test sets the node's in and out types, which creates its ports, connects the
 * in port to a port held by a TestNode, and calls process(). Sample data comes from numpy, and
 * results are read back both through OpenGL directly and through a second transition node, so an
 * error in one direction cannot hide behind the same error in the other. The remaining tests fix
 * the error texts, nested from the outermost context inwards, and the rules for port lookup and
 * texture reuse.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <Imath/half.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "TestNode.h"
#include "base/ErrorValue.h"
#include "gpunodes/CudaImage.h"
#include "gpunodes/NodePortInCudaImage.h"
#include "gpunodes/NodePortInTexture.h"
#include "gpunodes/NodePortOutCudaImage.h"
#include "gpunodes/NodePortOutImg.h"
#include "gpunodes/NodePortOutTexture.h"
#include "gpunodes/NodePortOutValue.h"
#include "gpunodes/TransitionNode.h"
#include "metadata/MetaDatum.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "support/sefra/GpuFixture.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using half = Imath::half;
using sefra::DataType;
using TestSupport::thrownMessage;

namespace {

// What each failed process() puts before its cause. The id matches the default name in makeNode(),
// so tests that compare errors must use that name.
const std::string kFailed = "Processing failed in node ElementID(Graph:Transition).\n  - ";

// Planar samples made by numpy: colors planes of height rows of width
// samples, uint16 or float16, in host byte order.
template <class T>
std::vector<T> numpyPlanes(int colors, int height, int width, int seed) {
  TestSupport::TemporaryFolder folder;
  // A given seed yields the same samples on each run. The half values run from -1 to 3, so a clamp
  // to 0..1 anywhere on the way would change them.
  const std::string script =
      "import sys, numpy as np\n"
      "c, h, w, seed, kind, path = [int(a) for a in sys.argv[1:5]] + sys.argv[5:7]\n"
      "rng = np.random.default_rng(seed)\n"
      "if kind == 'u16':\n"
      "    data = rng.integers(0, 65536, size=(c, h, w), dtype=np.uint16)\n"
      "else:\n"
      "    data = (rng.random((c, h, w)) * 4 - 1).astype(np.float16)\n"
      "data.tofile(path)\n";
  // The order follows the script's unpacking: four integers, then the sample kind and the path.
  const int status = TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, std::to_string(colors),
                                              std::to_string(height), std::to_string(width), std::to_string(seed),
                                              std::is_same_v<T, half> ? "f16" : "u16",
                                              folder.file("planes")});
  EXPECT_EQ(status, 0);
  const std::string bytes = TestSupport::readFile(folder.file("planes"));
  std::vector<T> planes(bytes.size() / sizeof(T));
  std::memcpy(planes.data(), bytes.data(), planes.size() * sizeof(T));
  // The vector's length comes from the file, so this compares it with the shape asked for: 3
  // planes of 1080 by 1920 make 6220800 samples.
  EXPECT_EQ(planes.size(), static_cast<size_t>(colors) * height * width);
  return planes;
}

template <class T>
Tobel::img<T> imageOf(const std::vector<T>& planes, int colors, int height, int width) {
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<T> image(colors, height, width, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  // The image's lines need not follow each other without gaps, so they are copied one at a time.
  // Line y of plane k starts at (k * height + y) * width: for k = 1 and y = 2 in planes of 64 rows
  // by 48 samples, that is 66 * 48 = 3168.
  for (int k = 0; k < colors; ++k)
    for (int y = 0; y < height; ++y)
      std::memcpy(image[k].line(y), &planes[(static_cast<size_t>(k) * height + y) * width], sizeof(T) * width);
  return image;
}

template <class T>
std::vector<T> planesOf(const Tobel::img<T>& image) {
  std::vector<T> planes;
  // Just dx() samples are taken from each line, which leaves out any padding and gives the same
  // layout as numpyPlanes().
  for (int k = 0; k < image.dc(); ++k)
    for (int y = 0; y < image.dy(); ++y) planes.insert(planes.end(), image[k].line(y), image[k].line(y) + image.dx());
  return planes;
}

// Mesa's own read-back of the texture, converted to planes.
template <class T>
std::vector<T> texturePlanes(sefra::Texture& texture, int colors) {
  // The texture may have more channels than the caller wants: three colours are stored in four
  // channels, and the fourth is then skipped below.
  const int channels = texture.getColorPlanes();
  std::vector<T> texels(static_cast<size_t>(texture.getWidth()) * texture.getHeight() * channels);
  texture.bind(0);
  // OpenGL pads each row to 4 bytes by default. A row of three 16-bit texels with one channel
  // would take 8 bytes instead of 6, and the read would run past the end of the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The texels arrive in the texture's own external type, so T has to have that size; the callers
  // check the type before they use this.
  glGetTexImage(texture.getTarget(), 0, texture.getExternalFormat().getFormat(), texture.getExternalFormat().getType(),
                texels.data());
  texture.unbind();
  std::vector<T> planes;
  // Turns interleaved texels into planes. With four channels, colour 1 of texel 2 is at 2 * 4 + 1
  // = 9.
  for (int k = 0; k < colors; ++k)
    for (size_t i = 0; i < texels.size() / channels; ++i) planes.push_back(texels[i * channels + k]);
  return planes;
}

// Compares bits instead of values, since a NaN would differ from itself and -0 would equal 0. The
// sizes are compared first so that memcmp stays inside both vectors.
bool sameBits(const std::vector<half>& a, const std::vector<half>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(half)) == 0;
}

}  // namespace

class TransitionNodeGl : public GpuFixture {
 protected:
  // The node gets a plain pointer to the fixture's gpu, so it must be gone before the fixture is.
  // Nodes kept in locals of the test body are.
  std::unique_ptr<TransitionNode> makeNode(const std::string& name = "Transition") {
    Kova::Memory::StandardMemAllocator allocator;
    return std::make_unique<TransitionNode>(ElementIdHashedString("Graph", name), gpu.get(), Tobel::Alignment(),
                                            allocator);
  }
};

TEST_F(TransitionNodeGl, TypesPortsAndLookups) {
  auto node = makeNode();
  EXPECT_EQ(node->nodeType(), 3);
  EXPECT_EQ(node->classTag(), 1);
  // Until an in type is set the node reports type 12, and the data type is checked before the
  // connection.
  EXPECT_EQ(thrownMessage([&] { node->process(); }), kFailed + "Invalid incoming data type 12 from parent node");

  struct Refusal {
    bool in;
    int type;
    const char* error;
  };
  const Refusal refusals[] = {
      {true, 1, "No transition from Single precision floating point image"},
      {true, 11, "No transition from Invald type"},
      {false, 11, "No transition to Invald type"},
      {false, 12, "No transition to invalid type"},
      {false, 2, "No transition to Double precision floating point image"},
  };
  for (const Refusal& r : refusals) {
    const ErrorValue result = r.in ? node->setInType(r.type) : node->setOutType(r.type);
    EXPECT_EQ(result.message, r.error);
  }
  // A refused type changes nothing: both sides still have the 12 they started with.
  EXPECT_EQ(node->getInType(), 12);
  EXPECT_EQ(node->getOutType(), 12);
  EXPECT_TRUE(node->portMapping().empty());

  // Before an out type is set there is no out port, and the lookup gives null. Once the port
  // exists, a wrong name throws instead, as checked below.
  EXPECT_EQ(node->outPort("out"), nullptr);
  ASSERT_FALSE(node->setInType(DataType::Texture).isError);
  sefra::NodePortIn* textureIn = node->inPort("in");
  // Setting the type it already has keeps the port object, so pointers to it and its connections
  // stay valid.
  ASSERT_FALSE(node->setInType(DataType::Texture).isError);
  EXPECT_EQ(node->inPort("in"), textureIn);
  EXPECT_EQ(textureIn->tag(), 2);
  ASSERT_FALSE(node->setOutType(DataType::Image).isError);
  EXPECT_TRUE(node->outPort("out")->isStale());
  // With both ports present, the mapping pairs the in port's id with the out port's.
  const auto mapping = node->portMapping();
  ASSERT_EQ(mapping.size(), 1u);
  EXPECT_EQ(mapping[0].first.toString(), "ElementID(Graph:Transition:in)");
  EXPECT_EQ(mapping[0].second.second(), "out");

  EXPECT_EQ(thrownMessage([&] { node->inPort("out"); }), "In port with ID 'out' not found");
  EXPECT_EQ(thrownMessage([&] { node->outPort("in"); }),
            "Out port with ID 'in' not found in node ElementID(Graph:Transition)");
  EXPECT_EQ(thrownMessage([&] { node->outPort("in", DataType::Image); }), "Out port with ID 'in' not found");
  // The right name with another type gives null, while a wrong name throws.
  EXPECT_EQ(node->inPort("in", DataType::HalfImage), nullptr);

  // Every port type has its class; OpenCL ports exist but are never processed.
  for (int type : {0, 3, 4, 5, 6, 7, 8, 9, 10}) {
    // The list holds the types that setInType() and setOutType() accept; 1, 2 and 11 were refused
    // above. A new type replaces the port, so each one is looked up again.
    EXPECT_FALSE(node->setInType(type).isError) << type;
    EXPECT_FALSE(node->setOutType(type).isError) << type;
    EXPECT_EQ(node->inPort("in")->dataType(), DataType(type));
    EXPECT_EQ(node->outPort("out")->dataType(), DataType(type));
  }
  // Type 7 is accepted for a port, but process() has no transition from it and refuses it before
  // looking at the connection.
  node->setInType(7);
  EXPECT_EQ(thrownMessage([&] { node->process(); }), kFailed + "Invalid incoming data type 7 from parent node");
  node->setInType(0);
  EXPECT_EQ(thrownMessage([&] { node->process(); }), kFailed + "Node port in is not connected");
  EXPECT_EQ(thrownMessage([&] { node->failWithoutOpenCL(); }), "Compiled without OpenCL");

  // Out ports start stale, so the flag is cleared by hand to make the effect of
  // invalidateOutputs() visible. Type 10 below is the last one the loop set, and the lookup needs
  // it to match.
  node->outPort("out")->setStale(false);
  node->invalidateOutputs();
  EXPECT_TRUE(node->outPort("out", 10)->isStale());
}

TEST_F(TransitionNodeGl, InvalidPairAfterTheDataWasFetched) {
  TestNode source;
  sefra::NodePortOutImg produced(&source, "out");
  // Without this the source would answer a lookup of "out" with null, since a TestNode finds only
  // the ports it holds.
  source.hold(&produced);
  auto node = makeNode();
  node->setInType(DataType::Image);
  node->setOutType(DataType::HalfImage);
  node->inPort("in")->connect(&produced);
  EXPECT_EQ(thrownMessage([&] { node->process(); }),
            kFailed + "Invalid transition from Image to Half precision floating point image");
  // Initialisation comes before the failing transition and is not undone by it.
  EXPECT_TRUE(node->isInitialized());
}

// A numpy frame through two nodes: CPU image to texture and back. Mesa's
// read-back of the texture and the final image both equal numpy's samples.
TEST_F(TransitionNodeGl, SixteenBitRoundTrip) {
  const int width = 1920, height = 1080;
  const std::vector<uint16_t> samples = numpyPlanes<uint16_t>(3, height, width, 42);
  TestNode source;
  sefra::NodePortOutImg produced(&source, "out");
  source.hold(&produced);
  produced.set(imageOf(samples, 3, height, width));
  // Set on the source only; the download node has to show it at the far end, two transitions
  // later.
  produced.metaData().set("Clip", boost::any(std::string("A001C003")));

  // Different names keep the two nodes apart in the log, where the upload line is searched for by
  // its id.
  auto upload = makeNode("Upload");
  auto download = makeNode("Download");
  // The types come before the connections because they create the ports that inPort() and
  // outPort() return.
  upload->setInType(DataType::Image);
  upload->setOutType(DataType::Texture);
  download->setInType(DataType::Texture);
  download->setOutType(DataType::Image);
  upload->inPort("in")->connect(&produced);
  download->inPort("in")->connect(upload->outPort("out"));

  TestSupport::LogCapture log;
  // The nodes are stepped by hand in data order, so the texture is filled when the download reads
  // it.
  upload->process();
  download->process();
  sefra::Texture& texture = static_cast<sefra::NodePortOutTexture*>(upload->outPort("out"))->value();
  EXPECT_EQ(texture.getTarget(), static_cast<uint32_t>(GL_TEXTURE_RECTANGLE_ARB));
  EXPECT_EQ(texture.getColorPlanes(), 4);
  EXPECT_EQ(texture.getExternalFormat().getType(), static_cast<uint32_t>(GL_UNSIGNED_SHORT));
  EXPECT_TRUE(texturePlanes<uint16_t>(texture, 3) == samples);
  const std::vector<uint16_t> alpha = texturePlanes<uint16_t>(texture, 4);
  // Three colours go into a texture with four channels, and the fourth is filled with full
  // opacity. The first three planes take up samples.size() entries, so this index is texel 12345
  // of the alpha plane.
  EXPECT_EQ(alpha[samples.size() + 12345], 0xFFFF);
  Tobel::img<uint16_t>& result = static_cast<sefra::NodePortOutImg*>(download->outPort("out"))->value();
  ASSERT_EQ(result.dc(), 3);
  EXPECT_TRUE(planesOf(result) == samples);
  EXPECT_EQ(download->outPort("out")->metaData().find("Clip").valueAs<std::string>(), "A001C003");
  // The figures after the colon depend on the machine, so only the fixed start of the line is
  // compared.
  EXPECT_NE(log.text().find("ElementID(Graph:Upload)::process: BENCH CPU -> GPU (id:" +
                            std::to_string(texture.getId()) + " 1920x1080x4): "),
            std::string::npos)
      << log.text();
  EXPECT_EQ(log.count("textureToImage: BENCH GPU -> CPU (id:"), 1);
  EXPECT_NE(log.text().find("[MB/sec]"), std::string::npos);

  // A second frame of the size refills the same texture; one colour needs another.
  const uint32_t name = texture.getId();
  // Another seed gives other samples with the same shape, so the node has a new frame to load but
  // no reason for a new texture.
  produced.set(imageOf(numpyPlanes<uint16_t>(3, height, width, 7), 3, height, width));
  upload->process();
  EXPECT_EQ(static_cast<sefra::NodePortOutTexture*>(upload->outPort("out"))->value().getId(), name);
  // One plane of 64 rows by 48 samples, so that both the size and the number of colours differ
  // from the frame before.
  const std::vector<uint16_t> grey = numpyPlanes<uint16_t>(1, 64, 48, 3);
  produced.set(imageOf(grey, 1, 64, 48));
  upload->process();
  sefra::Texture& single = static_cast<sefra::NodePortOutTexture*>(upload->outPort("out"))->value();
  EXPECT_NE(single.getId(), name);
  EXPECT_EQ(single.getColorPlanes(), 1);
  download->process();
  // The reference taken earlier still names the download port's value, which now has the new
  // shape.
  EXPECT_EQ(result.dc(), 1);
  EXPECT_TRUE(planesOf(result) == grey);
}

// Half images likewise against numpy's float16; a 3-colour half image gets a
// new texture on every call, a 4-colour one keeps its texture.
TEST_F(TransitionNodeGl, HalfRoundTrip) {
  const int width = 1920, height = 1080;
  const std::vector<half> samples = numpyPlanes<half>(3, height, width, 5);
  TestNode source;
  // Half images use the general value port, as the download side does below, where the result is
  // cast to the same type.
  sefra::NodePortOutValue<Tobel::img<half>> produced(&source, "out");
  source.hold(&produced);
  produced.set(imageOf(samples, 3, height, width));

  auto upload = makeNode("Upload");
  auto download = makeNode("Download");
  upload->setInType(DataType::HalfImage);
  upload->setOutType(DataType::Texture);
  download->setInType(DataType::Texture);
  download->setOutType(DataType::HalfImage);
  upload->inPort("in")->connect(&produced);
  download->inPort("in")->connect(upload->outPort("out"));

  upload->process();
  download->process();
  sefra::Texture& texture = static_cast<sefra::NodePortOutTexture*>(upload->outPort("out"))->value();
  EXPECT_EQ(texture.getExternalFormat().getType(), static_cast<uint32_t>(GL_HALF_FLOAT));
  // The external type checked above is half float, so the samples should pass through without any
  // conversion and match bit for bit.
  EXPECT_TRUE(sameBits(texturePlanes<half>(texture, 3), samples));
  auto& result = static_cast<sefra::NodePortOutValue<Tobel::img<half>>*>(download->outPort("out"))->value();
  ASSERT_EQ(result.dc(), 3);
  EXPECT_TRUE(sameBits(planesOf(result), samples));

  // The id is copied as a number before the next step, because the port's texture is about to be
  // replaced.
  const uint32_t first = texture.getId();
  upload->process();
  EXPECT_NE(static_cast<sefra::NodePortOutTexture*>(upload->outPort("out"))->value().getId(), first);

  // Going from three to four colours changes the texture as well, so the id to compare with is
  // taken only after the first upload of this frame.
  produced.set(imageOf(numpyPlanes<half>(4, 16, 16, 9), 4, 16, 16));
  upload->process();
  const uint32_t rgba = static_cast<sefra::NodePortOutTexture*>(upload->outPort("out"))->value().getId();
  upload->process();
  EXPECT_EQ(static_cast<sefra::NodePortOutTexture*>(upload->outPort("out"))->value().getId(), rgba);
}

TEST_F(TransitionNodeGl, TexturePassThroughShares) {
  TestNode source;
  sefra::NodePortOutTexture produced(&source, gpu.get(), "out");
  source.hold(&produced);
  // The texture is created directly in the port's value, so the node finds a finished one and no
  // upload is involved.
  ASSERT_FALSE(produced.value()
                   .create(8, 4, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                           GL_CLAMP_TO_EDGE)
                   .isError);
  auto node = makeNode();
  node->setInType(DataType::Texture);
  node->setOutType(DataType::Texture);
  node->inPort("in")->connect(&produced);
  node->process();
  // Equal ids mean that both ports name one texture and nothing was copied. Processing also clears
  // the stale flag that a new out port starts with.
  EXPECT_EQ(static_cast<sefra::NodePortOutTexture*>(node->outPort("out"))->value().getId(), produced.value().getId());
  EXPECT_FALSE(node->outPort("out")->isStale());
}

// The CUDA transitions run their host-side steps and then fail with the
// build's texts, outermost context first.
TEST_F(TransitionNodeGl, CudaTransitionsFail) {
  TestNode source;
  sefra::NodePortOutTexture texture(&source, gpu.get(), "out");
  source.hold(&texture);
  ASSERT_FALSE(texture.value()
                   .create(8, 8, 4, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                           GL_CLAMP_TO_EDGE)
                   .isError);
  auto node = makeNode();
  node->setInType(DataType::Texture);
  node->setOutType(DataType::CudaImage);
  node->inPort("in")->connect(&texture);
  const std::string first = thrownMessage([&] { node->process(); });
  // The message goes on after the last colon here, so only its start is compared.
  EXPECT_EQ(first.rfind(kFailed + "Transition from OpenGL texture to CUDA image failed\n  - Compiled without CUDA: "
                                  "Dozuzizu/GpuNodes/TransitionNode:",
                        0),
            0u)
      << first;
  // The same call now fails at the allocation of device memory, with a different context line: the
  // first failure leaves state behind that the second call sees.
  EXPECT_EQ(thrownMessage([&] { node->process(); }),
            kFailed + "Copying from OpenGL texture to CUDA image failed\n  - Error allocating CUDA device memory.\n  - "
                      "Compiled without CUDA support");

  // A second source is needed because the first already holds its texture under the name "out".
  TestNode imageSource;
  sefra::NodePortOutImg image(&imageSource, "out");
  imageSource.hold(&image);
  Kova::Memory::StandardMemAllocator allocator;
  // Only the shape matters, as the step fails while allocating device memory.
  image.set(Tobel::img<uint16_t>(3, 4, 4, Tobel::Alignment(), allocator));
  // The new in type brings a new port, so the connection to the texture does not carry over and is
  // made again from a fresh lookup.
  node->setInType(DataType::Image);
  node->inPort("in")->connect(&image);
  sefra::NodePortInCudaImage<unsigned short> reader(&source, "reader", 0);
  reader.connect(node->outPort("out"));
  EXPECT_EQ(thrownMessage([&] { node->process(); }),
            kFailed + "Copying from CPU Image to CUDA image failed\n  - Error allocating CUDA device memory.\n  - "
                      "Compiled without CUDA support");
  reader.connect(nullptr);

  // An empty CUDA image has nothing to copy into a CPU image, but no
  // texture can be made for it.
  sefra::NodePortOutCudaImage<unsigned short> device(&source, gpu.get(), "device");
  source.hold(&device);
  node->setInType(DataType::CudaImage);
  node->setOutType(DataType::Image);
  node->inPort("in")->connect(&device);
  TestSupport::LogCapture log;
  // The empty image passes without an error and is still logged, with all three dimensions 0.
  EXPECT_EQ(thrownMessage([&] { node->process(); }), "no error");
  EXPECT_EQ(log.count("process: BENCH CUDA Image -> CPU Image (0x0x0)"), 1);
  node->setOutType(DataType::Texture);
  const std::string toTexture = thrownMessage([&] { node->process(); });
  EXPECT_EQ(toTexture.rfind(kFailed + "Transition from CUDA image to OpenGL texture failed\n  - ", 0), 0u)
      << toTexture;
  // Equal types on both sides succeed even in a build without CUDA, at least for this empty image.
  node->setOutType(DataType::CudaImage);
  EXPECT_EQ(thrownMessage([&] { node->process(); }), "no error");
  // The device port is declared after the node and so is destroyed before it; disconnecting here
  // ends the link while both still exist.
  node->inPort("in")->connect(nullptr);
}

TEST_F(TransitionNodeGl, ParentMetaNode) {
  auto node = makeNode();
  node->setInType(DataType::Texture);
  // An in port without a connection has no parent, which gives null and not an error.
  EXPECT_EQ(node->parentMetaNode(), nullptr);
  // Type 0 is not the meta node type, so asking for the parent throws. The port is not held by its
  // node here, so the parent has to be reached through the connected port itself.
  TestNode plain("Plain", 0);
  sefra::NodePortOutTexture out(&plain, gpu.get(), "out");
  node->inPort("in")->connect(&out);
  EXPECT_EQ(thrownMessage([&] { node->parentMetaNode(); }).rfind("Internal error: Node of type 'Graph' is not of type "
                                                                 "MetaNode.",
                                                                 0),
            0u);
  // A TestNode passes as a meta node because it reports the type given to its constructor.
  // Connecting to its port replaces the link to the plain node.
  TestNode meta("Meta", sefra::Node::MetaNodeType);
  sefra::NodePortOutTexture metaOut(&meta, gpu.get(), "out");
  node->inPort("in")->connect(&metaOut);
  EXPECT_EQ(node->parentMetaNode(), &meta);
}
