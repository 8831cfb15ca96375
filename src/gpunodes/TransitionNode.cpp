/*
 * Converts an image or texture from the representation an in port delivers to the one an out port
 * offers. setInType and setOutType choose the pair and create ports on demand, and both must have
 * succeeded before process is called. process runs the base class, lets transition dispatch on the
 * pair, and finally passes the metadata on. Equal types are handed over through the out port's
 * set; other supported pairs are copied, reusing the target's storage where its size fits. Ports
 * of earlier types are kept, so the port maps are shared state that outlives a type change.
 */
#include "gpunodes/TransitionNode.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "base/ErrorValue.h"
#include "base/HighPerfTimer.h"
#include "gpunodes/CudaImage.h"
#include "gpunodes/NodePortInCuda.h"
#include "gpunodes/NodePortInCudaImage.h"
#include "gpunodes/NodePortInImg.h"
#include "gpunodes/NodePortInOpenCL.h"
#include "gpunodes/NodePortInOpenCLImage.h"
#include "gpunodes/NodePortInTexture.h"
#include "gpunodes/NodePortInValue.h"
#include "gpunodes/NodePortOutCuda.h"
#include "gpunodes/NodePortOutCudaImage.h"
#include "gpunodes/NodePortOutImg.h"
#include "gpunodes/NodePortOutOpenCL.h"
#include "gpunodes/NodePortOutOpenCLImage.h"
#include "gpunodes/NodePortOutTexture.h"
#include "gpunodes/NodePortOutValue.h"
#include "sefra/Gpu.h"
#include "sefra/Texture.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureCopies.h"
#include "sefra/TextureExternalFormat.h"
#include "tobel/MemAllocator.h"
#include "tobel/img.h"

namespace {

using half = Imath::half;
using sefra::DataType;

constexpr const char* kSource = "Dozuzizu/GpuNodes/TransitionNode";

// The class made for a type must be the one transition names in portOf for that type, because the
// cast there is unchecked. A null result means the type has no port, which setInType turns into an
// error.
std::unique_ptr<sefra::NodePortIn> makeInPort(sefra::Node* owner, int type) {
  switch (type) {
    case DataType::Image: return std::make_unique<sefra::NodePortInImg>(owner, "in");
    case DataType::HalfImage: return std::make_unique<sefra::NodePortInValue<Tobel::img<half>>>(owner, "in");
    case DataType::Texture: return std::make_unique<sefra::NodePortInTexture>(owner, "in");
    case DataType::Cuda: return std::make_unique<sefra::NodePortInCuda>(owner, "in");
    case DataType::CudaImage: return std::make_unique<sefra::NodePortInCudaImage<unsigned short>>(owner, "in", -1);
    case DataType::HalfCudaImage: return std::make_unique<sefra::NodePortInCudaImage<half>>(owner, "in", -1);
    case DataType::OpenClMemory: return std::make_unique<sefra::NodePortInOpenCL>(owner, "in");
    case DataType::OpenClImage: return std::make_unique<sefra::NodePortInOpenCLImage<unsigned short>>(owner, "in");
    case DataType::HalfOpenClImage: return std::make_unique<sefra::NodePortInOpenCLImage<half>>(owner, "in");
    default: return nullptr;
  }
}

// The counterpart for out ports, under the same rule. The Gpu goes only to ports holding device
// objects; the two CPU image ports do without it.
std::unique_ptr<sefra::NodePortOut> makeOutPort(sefra::Node* owner, sefra::Gpu* gpu, int type) {
  switch (type) {
    case DataType::Image: return std::make_unique<sefra::NodePortOutImg>(owner, "out");
    case DataType::HalfImage: return std::make_unique<sefra::NodePortOutValue<Tobel::img<half>>>(owner, "out");
    case DataType::Texture: return std::make_unique<sefra::NodePortOutTexture>(owner, gpu, "out");
    case DataType::Cuda: return std::make_unique<sefra::NodePortOutCuda>(owner, gpu, "out");
    case DataType::CudaImage: return std::make_unique<sefra::NodePortOutCudaImage<unsigned short>>(owner, gpu, "out");
    case DataType::HalfCudaImage: return std::make_unique<sefra::NodePortOutCudaImage<half>>(owner, gpu, "out");
    case DataType::OpenClMemory: return std::make_unique<sefra::NodePortOutOpenCL>(owner, gpu, "out");
    case DataType::OpenClImage: return std::make_unique<sefra::NodePortOutOpenCLImage<unsigned short>>(owner, gpu, "out");
    case DataType::HalfOpenClImage: return std::make_unique<sefra::NodePortOutOpenCLImage<half>>(owner, gpu, "out");
    default: return nullptr;
  }
}

// The port of the type; the node made it of the class that type gets.
template <class Port, class Map>
Port& portOf(const Map& ports, int type) {
  // at throws std::out_of_range when no port of the type was made. Naming a Port class other than
  // the one the factory chose would be undefined behaviour.
  return static_cast<Port&>(*ports.at(type));
}

// Gives null for a missing type, where portOf would throw, and find adds no empty entry to the
// map.
template <class Port, class Map>
Port* findPort(const Map& ports, int type) {
  const auto found = ports.find(type);
  return found == ports.end() ? nullptr : found->second.get();
}

// An image without planes counts as 0 wide; its dx is not asked for. Size comparisons can
// therefore be made on an empty target too.
template <class T>
int planeWidth(const Tobel::img<T>& image) {
  return image.dc() > 0 ? image.dx() : 0;
}

template <class T>
int planeHeight(const Tobel::img<T>& image) {
  return image.dc() > 0 ? image.dy() : 0;
}

// Bytes become units of 1024 * 1024 and milliseconds become seconds: 8388608 bytes in 4 ms are 8 /
// 4 * 1000 = 2000.
double throughput(double bytes, double milliseconds) { return bytes / (1024.0 * 1024.0) / milliseconds * 1000.0; }

}  // namespace

// The allocator is cloned, so the caller's object need not outlive the node. Both types start as
// Invalid, for which no port exists.
TransitionNode::TransitionNode(const ElementIdHashedString& id, sefra::Gpu* gpu, const Tobel::Alignment& alignment,
                               const Kova::Memory::MemAllocator& allocator)
    : sefra::Node(id),
      gpu(gpu),
      inType(DataType::Invalid),
      outType(DataType::Invalid),
      alignment(alignment),
      allocator(allocator.clone()) {}

// The ports were given this node as their owner, so they are destroyed here, in ports first, while
// the node is still whole.
TransitionNode::~TransitionNode() {
  inPorts.clear();
  outPorts.clear();
}

// Pairs the ports of the two current types only; ports left from earlier types do not appear.
// Until both are chosen the mapping is empty.
std::vector<sefra::Node::PortIdPair> TransitionNode::portMapping() const {
  const sefra::NodePortIn* in = findPort<sefra::NodePortIn>(inPorts, inType);
  const sefra::NodePortOut* out = findPort<sefra::NodePortOut>(outPorts, outType);
  if (!in || !out) return {};
  return {PortIdPair(in->id(), out->id())};
}

// A missing port and a wrong name are told apart: null when the current type has no port yet, an
// exception when the port exists but is not called name. The factories name every out port "out".
sefra::NodePortOut* TransitionNode::outPort(const std::string& name) {
  sefra::NodePortOut* port = findPort<sefra::NodePortOut>(outPorts, outType);
  if (port && port->name() != name)
    throw ErrorValue("Out port with ID '%s' not found in node %s", name.c_str(), elementId().toString().c_str());
  return port;
}

sefra::NodePortIn* TransitionNode::inPort(const std::string& name) { return inPort(name, inType); }

// Reaches a port of any type made so far, even one that is not current. As with outPort, null
// means not made and a wrong name throws.
sefra::NodePortIn* TransitionNode::inPort(const std::string& name, int type) {
  sefra::NodePortIn* port = findPort<sefra::NodePortIn>(inPorts, type);
  if (port && port->name() != name) throw ErrorValue("In port with ID '%s' not found", name.c_str());
  return port;
}

sefra::NodePortOut* TransitionNode::outPort(const std::string& name, int type) {
  sefra::NodePortOut* port = findPort<sefra::NodePortOut>(outPorts, type);
  if (port && port->name() != name) throw ErrorValue("Out port with ID '%s' not found", name.c_str());
  return port;
}

// Ports of types not currently chosen are marked too, since a later setOutType can bring them back
// with their old value.
void TransitionNode::invalidateOutputs() {
  for (auto& entry : outPorts) entry.second->setStale(true);
}

// The port is made on the first use of a type and found again afterwards. inType changes only
// after that succeeded, so an unsupported type leaves the earlier choice in force.
ErrorValue TransitionNode::setInType(int type) {
  if (!inPorts.count(type)) {
    std::unique_ptr<sefra::NodePortIn> port = makeInPort(this, type);
    if (!port) return ErrorValue("No transition from %s", DataType(type).name().c_str());
    port->setTag(2);
    inPorts[type] = std::move(port);
  }
  inType = type;
  return ErrorValue();
}

ErrorValue TransitionNode::setOutType(int type) {
  if (!outPorts.count(type)) {
    std::unique_ptr<sefra::NodePortOut> port = makeOutPort(this, gpu, type);
    if (!port) return ErrorValue("No transition to %s", DataType(type).name().c_str());
    outPorts[type] = std::move(port);
  }
  outType = type;
  // A port reused from an earlier choice may still hold a value from that time, so it must not
  // count as current.
  outPorts[type]->setStale(true);
  return ErrorValue();
}

// Needs a successful setInType, as at throws for a type without a port. An unconnected in port
// gives null, while a feeding node of another kind is an error rather than a null result.
sefra::Node* TransitionNode::parentMetaNode() {
  sefra::NodePortOut* feeding = inPorts.at(inType)->connectedPort();
  if (!feeding) return nullptr;
  sefra::Node* parent = feeding->owner();
  if (parent->nodeType() == MetaNodeType) return parent;
  throw ErrorValue(
      "Internal error: Node of type '%s' is not of type MetaNode. If you have more in or out ports in your node than "
      "the base class provides, you have to reimplement Node::reparentPorts() and reparent your own ports and call "
      "reparentPorts() of your base class.",
      parent->elementId().first().c_str());
}

void TransitionNode::failWithoutOpenCL() { throw ErrorValue("Compiled without OpenCL"); }

// Metadata is passed on last, so a failed conversion leaves the out port's metadata as it was.
void TransitionNode::process() {
  try {
    sefra::Node::process();
    transition();
    outPorts.at(outType)->setMetaData(inPorts.at(inType)->metaData());
  } catch (ErrorValue& error) {
    // The error is caught by reference and rethrown with a bare throw, so the caller receives the
    // same object with this node's identity added.
    error.append("Processing failed in node %s.", elementId().toString().c_str());
    throw;
  }
}

void TransitionNode::throwInvalidTransition() const {
  throw ErrorValue("Invalid transition from %s to %s", DataType(inType).name().c_str(),
                   DataType(outType).name().c_str());
}

// The outer switch fixes the in port's class, the inner tests the out port's. Having ports for two
// types does not mean a conversion exists: HalfImage to CudaImage, for instance, ends in
// throwInvalidTransition.
void TransitionNode::transition() {
  switch (inType) {
    case DataType::Image: {
      Tobel::img<unsigned short>& image = portOf<sefra::NodePortInImg>(inPorts, inType).get();
      if (outType == DataType::Image)
        portOf<sefra::NodePortOutImg>(outPorts, outType).set(image);
      else if (outType == DataType::Texture)
        uploadToTexture(image);
      else if (outType == DataType::CudaImage)
        cpuToCuda(image);
      else
        throwInvalidTransition();
      return;
    }
    // Half images go to a half image or a texture only.
    case DataType::HalfImage: {
      Tobel::img<half>& image = portOf<sefra::NodePortInValue<Tobel::img<half>>>(inPorts, inType).get();
      if (outType == DataType::HalfImage)
        portOf<sefra::NodePortOutValue<Tobel::img<half>>>(outPorts, outType).set(image);
      else if (outType == DataType::Texture)
        uploadToTexture(image);
      else
        throwInvalidTransition();
      return;
    }
    case DataType::Texture: {
      sefra::Texture& texture = portOf<sefra::NodePortInTexture>(inPorts, inType).get();
      if (outType == DataType::Image)
        textureToU16Image(texture);
      else if (outType == DataType::HalfImage)
        textureToHalfImage(texture);
      else if (outType == DataType::Texture)
        portOf<sefra::NodePortOutTexture>(outPorts, outType).set(texture);
      else if (outType == DataType::CudaImage)
        textureToCuda(texture);
      else
        throwInvalidTransition();
      return;
    }
    // The port handed to cudaToTexture or cudaToU16Image is only read; the same-type case shares
    // its device memory.
    case DataType::CudaImage: {
      sefra::CudaImage<unsigned short>& image =
          portOf<sefra::NodePortInCudaImage<unsigned short>>(inPorts, inType).get();
      if (outType == DataType::Image)
        cudaToU16Image(image);
      else if (outType == DataType::Texture)
        cudaToTexture(image);
      else if (outType == DataType::CudaImage)
        portOf<sefra::NodePortOutCudaImage<unsigned short>>(outPorts, outType).set(image);
      else
        throwInvalidTransition();
      return;
    }
    // Cuda, HalfCudaImage and the OpenCL types get in ports from setInType, yet processing them
    // ends here.
    default:
      throw ErrorValue("Invalid incoming data type %d from parent node", inType);
  }
}

// Returns the out port's own texture, made ready for the given size. It is replaced only when it
// does not fit, so a run of equally sized images keeps one texture. The reference stays tied to
// the port.
sefra::Texture& TransitionNode::textureTarget(int width, int height, int colors, TextureSource source) {
  sefra::Texture& target = portOf<sefra::NodePortOutTexture>(outPorts, DataType::Texture).value();
  // Three colours are stored in four planes; 1 stays 1 and 2 stays 2.
  const int planes = colors < 3 ? colors : 4;
  const int have = target.getColorPlanes();
  // Size must match for every source, but the plane test differs. For 3 colours, a U16 upload
  // accepts a texture of 3 or 4 planes, a CUDA source accepts only 4, and a half upload asks for
  // exactly the colour count.
  bool fits = target.isCreated() && target.getWidth() == width && target.getHeight() == height;
  if (source == TextureSource::U16)
    fits = fits && (have == colors || have == planes);
  else if (source == TextureSource::Half)
    fits = fits && have == colors;
  else
    fits = fits && have == planes;
  if (fits) return target;
  // A new storage: handles elsewhere keep the old texture as it is.
  if (target.isCreated()) target = sefra::Texture(gpu);
  ErrorValue made;
  // Half data needs a floating-point storage, so the formats are spelled out as RGBA half float
  // whatever the colour count. The other sources let create derive the format from the number of
  // planes.
  if (source == TextureSource::Half) {
    sefraTextureInternalFormat internal;
    internal.set(sefra::kInternalRgba16Float);
    sefraTextureExternalFormat external;
    external.set(sefra::kFormatRgba, sefra::kTypeHalfFloat);
    made = target.create(width, height, internal, external, sefra::kTextureRectangle, sefra::kFilterNearest,
                         sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
  } else {
    made = target.create(width, height, planes, sefra::kTextureRectangle, sefra::kFilterNearest, sefra::kFilterNearest,
                         sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
  }
  // Only the CUDA path adds its context here; the upload path reports the creation error as it is.
  if (made.isError) {
    if (source == TextureSource::Cuda) made.append("Transition from CUDA image to OpenGL texture failed");
    throw made;
  }
  return target;
}

// The time passed in is in milliseconds, so callers multiply the timer's seconds by 1000 first.
void TransitionNode::logTransfer(const char* what, const sefra::Texture& texture, double milliseconds) const {
  const auto bytes = static_cast<int32_t>(texture.getSizeInBytes());
  printDebug("%s (id:%d %dx%dx%d): %7.3f [ms], throughput = %7.3f [MB/sec]", what, static_cast<int>(texture.getId()),
             texture.getWidth(), texture.getHeight(), texture.getColorPlanes(), milliseconds,
             throughput(bytes, milliseconds));
}

// Serves both CPU element types; the type alone decides the TextureSource and with it the storage
// format. Making the target comes before the timer starts, so the logged figure covers the copy
// alone.
template <class T>
void TransitionNode::uploadToTexture(const Tobel::img<T>& image) {
  const TextureSource source = std::is_same_v<T, half> ? TextureSource::Half : TextureSource::U16;
  // A copy of the port's texture handle sharing the same GL texture, so the upload already reaches
  // the port's storage.
  sefra::Texture target = textureTarget(planeWidth(image), planeHeight(image), image.dc(), source);
  Kova::HighPerfTimer timer;
  timer.start();
  ErrorValue copied = sefra::imageToTexture(image, target);
  if (copied.isError) throw copied.append("Error in transition from CPU to GPU");
  logTransfer("process: BENCH CPU -> GPU", target, timer.elapsedSeconds() * 1000.0);
  // Reached only after a successful copy. The GL texture is the port's own already; what this adds
  // is clearing the stale flag.
  portOf<sefra::NodePortOutTexture>(outPorts, DataType::Texture).set(target);
}

void TransitionNode::textureToU16Image(sefra::Texture& texture) {
  Tobel::img<unsigned short>& image = portOf<sefra::NodePortOutImg>(outPorts, DataType::Image).value();
  // A fourth plane is not read back: 4 planes give 3 colours, while 1 and 2 stay as they are.
  const int colors = std::min(texture.getColorPlanes(), 3);
  Kova::HighPerfTimer timer;
  timer.start();
  // The planes are allocated anew only when the colour count or size differs. The timer is already
  // running, so such an allocation counts towards the logged time.
  if (image.dc() != colors || planeHeight(image) != texture.getHeight() || planeWidth(image) != texture.getWidth())
    image.adjust(colors, texture.getHeight(), texture.getWidth(), alignment, *allocator);
  ErrorValue copied = sefra::textureToImage(texture, image);
  if (copied.isError) throw copied.append("Error in transition from GPU to CPU");
  logTransfer("textureToImage: BENCH GPU -> CPU", texture, timer.elapsedSeconds() * 1000.0);
}

// Unlike the 16-bit path, this builds a new image on each call. The port receives it only after
// the copy succeeded, so a failure leaves the port's previous image in place.
void TransitionNode::textureToHalfImage(sefra::Texture& texture) {
  const int colors = std::min(texture.getColorPlanes(), 3);
  Kova::HighPerfTimer timer;
  timer.start();
  Tobel::img<half> image(colors, texture.getHeight(), texture.getWidth(), alignment, *allocator);
  ErrorValue copied = sefra::textureToImage(texture, image);
  if (copied.isError) throw copied.append("Error in transition from GPU to CPU");
  logTransfer("textureToImage: BENCH GPU -> CPU", texture, timer.elapsedSeconds() * 1000.0);
  portOf<sefra::NodePortOutValue<Tobel::img<half>>>(outPorts, DataType::HalfImage).set(image);
}

// Asks the connected in port which layout it wants. With no reader, or several that might
// disagree, there is no single answer and the result is -1. A sole reader of another port class
// also gives -1, which is why the cast is a checked one.
int TransitionNode::requestedLayout() const {
  const std::vector<sefra::NodePortIn*> readers = outPorts.at(DataType::CudaImage)->connectedInPorts();
  if (readers.size() != 1) return -1;
  const auto* reader = dynamic_cast<const sefra::NodePortInCudaImage<unsigned short>*>(readers.front());
  return reader ? reader->layout() : -1;
}

// The storage serial tells whether this is the storage handled last, in which case there is
// nothing to do. Any other storage ends in an error in this build, with the caller's context
// appended to say which direction failed.
void TransitionNode::registerWithCuda(const sefra::Texture& texture, const char* context) {
  if (texture.getStorageSerial() == cudaRegisteredStorage) return;
  cudaRegisteredStorage = texture.getStorageSerial();
  ErrorValue failed("Compiled without CUDA: %s:%d", kSource, __LINE__);
  throw failed.append("%s", context);
}

void TransitionNode::copyTextureToCudaImage(sefra::Texture& texture, sefra::CudaImage<unsigned short>& image,
                                            bool planar) {
  Kova::HighPerfTimer timer;
  timer.start();
  // Must come before the copy, which works through cudaResource.
  registerWithCuda(texture, "Transition from OpenGL texture to CUDA image failed");
  image.copyFromTexture(texture, cudaResource, planar ? 1 : 0);
}

// Writes straight into the out port's image. A layout of -1 or 0 asks for the non-planar form, any
// other value for the planar one; with several readers the result is thus non-planar.
void TransitionNode::textureToCuda(sefra::Texture& texture) {
  const int layout = requestedLayout();
  copyTextureToCudaImage(texture, portOf<sefra::NodePortOutCudaImage<unsigned short>>(outPorts, outType).value(),
                         layout != -1 && layout != 0);
}

void TransitionNode::cpuToCuda(const Tobel::img<unsigned short>& image) {
  const int layout = requestedLayout();
  // Here an undecided layout means planar. Without exactly one reader the image is planar; a sole
  // reader gets planar for -1 or 1 and the other form for, say, 0.
  const bool planar = outPorts.at(outType)->connectedInPorts().size() == 1 ? (layout == -1 || layout == 1) : true;
  portOf<sefra::NodePortOutCudaImage<unsigned short>>(outPorts, outType).value().copyFromImage(image, planar ? 1 : 0);
}

void TransitionNode::cudaToU16Image(const sefra::CudaImage<unsigned short>& source) {
  Tobel::img<unsigned short>& image = portOf<sefra::NodePortOutImg>(outPorts, DataType::Image).value();
  Kova::HighPerfTimer timer;
  timer.start();
  // Same reuse as in textureToU16Image, but the channel count is taken over in full, without a
  // limit of 3.
  if (image.dc() != source.channels() || planeHeight(image) != source.height() || planeWidth(image) != source.width())
    image.adjust(source.channels(), source.height(), source.width(), alignment, *allocator);
  source.copyToImage(image);
  const double milliseconds = timer.elapsedSeconds() * 1000.0;
  // Two bytes per element: 1920 x 1080 with 3 channels are 12441600 bytes. Starting from a double
  // keeps the product from overflowing an int.
  const double bytes = static_cast<double>(planeWidth(image)) * planeHeight(image) * image.dc() * 2.0;
  printDebug("process: BENCH CUDA Image -> CPU Image (%ldx%ldx%ld): %7.3f [ms], throughput = %7.3f [MB/sec]",
             static_cast<long>(planeWidth(image)), static_cast<long>(planeHeight(image)),
             static_cast<long>(image.dc()), milliseconds, throughput(bytes, milliseconds));
}

void TransitionNode::cudaToTexture(const sefra::CudaImage<unsigned short>& source) {
  // The handle shares the port's GL texture, so the copy below fills the port's storage without a
  // further set.
  sefra::Texture target =
      textureTarget(source.width(), source.height(), source.channels(), TextureSource::Cuda);
  Kova::HighPerfTimer timer;
  timer.start();
  // Registration needs the final storage, so it follows textureTarget, which may have created a
  // new one.
  registerWithCuda(target, "Transition from CUDA image to OpenGL texture failed");
  source.copyToTexture(target, cudaResource, cudaStream);
}
