/*
 * Keeps a texture for connected in ports; a set assigns it and then clears the stale flag, and
 * releasing declines.
 */
#include "gpunodes/NodePortOutTexture.h"

namespace sefra {

NodePortOutTexture::NodePortOutTexture(Node* owner, Gpu* gpu, const std::string& name)
    : NodePortOut(owner, name, DataType(DataType::Texture)), held(gpu) {}

NodePortOutTexture::~NodePortOutTexture() = default;

void NodePortOutTexture::set(const Texture& source) {
  held = source;
  setStale(false);
}

bool NodePortOutTexture::releaseData() {
  return false;
}

}  // namespace sefra
