#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpunodes/Node.h"
#include "tobel/Alignment.h"

class ErrorValue;

namespace Kova::Memory {
class MemAllocator;
}

namespace Tobel {
template <class T>
class img;
}

namespace sefra {
class Gpu;
class Texture;
template <class T>
class CudaImage;
}  // namespace sefra

// A node that moves one image per process call from the representation of
// its active in port (16-bit or half CPU image, texture, CUDA image) into
// that of its active out port, timing every transfer at debug level. Ports
// are made on demand, one per data type and side, and kept until the node
// goes. This build has no CUDA or OpenCL: those transitions fail after their
// host-side checks. process needs a current OpenGL context sharing the
// node's textures. The copies between CPU images and textures are the GPU
// layer's (sefra/TextureCopies.h).
class TransitionNode : public sefra::Node {
 public:
  // The node allocates its CPU images with the alignment and its own clone of
  // the allocator.
  TransitionNode(const ElementIdHashedString& id, sefra::Gpu* gpu, const Tobel::Alignment& alignment,
                 const Kova::Memory::MemAllocator& allocator);
  ~TransitionNode() override;

  int nodeType() const override { return 3; }
  int classTag() const override { return 1; }
  // The active in port's id with the active out port's, when both exist.
  std::vector<PortIdPair> portMapping() const override;
  // Failures are thrown, with the node named in front.
  void process() override;
  // The active port when its name is the one asked for; null without one.
  sefra::NodePortOut* outPort(const std::string& name) override;
  sefra::NodePortIn* inPort(const std::string& name) override;
  void invalidateOutputs() override;
  void reparentPorts() override {}

  // Makes the port of the data type on first use and activates it; a type
  // without a port class is refused and nothing changes.
  ErrorValue setInType(int type);
  ErrorValue setOutType(int type);
  int getInType() const { return inType; }
  int getOutType() const { return outType; }
  // The port of that type, null when there is none.
  sefra::NodePortIn* inPort(const std::string& name, int type);
  sefra::NodePortOut* outPort(const std::string& name, int type);

  void setCudaStream(void* stream) { cudaStream = stream; }
  // The meta node feeding the active in port, null when it is unconnected.
  sefra::Node* parentMetaNode();
  void copyTextureToCudaImage(sefra::Texture& texture, sefra::CudaImage<unsigned short>& image, bool planar);
  [[noreturn]] void failWithoutOpenCL();

 private:
  enum class TextureSource { U16, Half, Cuda };

  void transition();
  sefra::Texture& textureTarget(int width, int height, int colors, TextureSource source);
  template <class T>
  void uploadToTexture(const Tobel::img<T>& image);
  void textureToU16Image(sefra::Texture& texture);
  void textureToHalfImage(sefra::Texture& texture);
  void textureToCuda(sefra::Texture& texture);
  void cpuToCuda(const Tobel::img<unsigned short>& image);
  void cudaToU16Image(const sefra::CudaImage<unsigned short>& image);
  void cudaToTexture(const sefra::CudaImage<unsigned short>& image);
  // The layout asked by the one in port connected to the CUDA image out
  // port, -1 without exactly one.
  int requestedLayout() const;
  void registerWithCuda(const sefra::Texture& texture, const char* context);
  void logTransfer(const char* what, const sefra::Texture& texture, double milliseconds) const;
  [[noreturn]] void throwInvalidTransition() const;

  sefra::Gpu* gpu;
  std::map<int, std::unique_ptr<sefra::NodePortIn>> inPorts;
  std::map<int, std::unique_ptr<sefra::NodePortOut>> outPorts;
  int inType;
  int outType;
  Tobel::Alignment alignment;
  std::unique_ptr<Kova::Memory::MemAllocator> allocator;
  void* cudaResource = nullptr;
  int cudaRegisteredStorage = 0;
  void* cudaStream = nullptr;
};
