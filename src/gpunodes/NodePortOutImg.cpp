/*
 * Keeps a 16-bit CPU image for connected in ports, leaving plane handling to ImagePortValue.
 * Setting stores a view and then clears the stale flag, while releasing drops the planes without
 * touching that flag.
 */
#include "gpunodes/NodePortOutImg.h"

#include "gpunodes/ImagePortValue.h"

namespace sefra {

NodePortOutImg::NodePortOutImg(Node* owner, const std::string& name)
    : NodePortOut(owner, name, DataType(DataType::Image)), held() {}

NodePortOutImg::NodePortOutImg(const NodePortOutImg& other) : NodePortOut(other) {
  ImagePortValue::copy(held, other.held);
}

NodePortOutImg& NodePortOutImg::operator=(const NodePortOutImg& other) {
  // Self-assignment stops here, before the base or the planes are copied onto themselves.
  if (&other == this) return *this;
  NodePortOut::operator=(other);
  ImagePortValue::copy(held, other.held);
  return *this;
}

NodePortOutImg::~NodePortOutImg() = default;

void NodePortOutImg::set(const Tobel::img<unsigned short>& source) {
  ImagePortValue::store(held, source);
  setStale(false);
}

bool NodePortOutImg::releaseData() {
  ImagePortValue::release(held);
  return true;
}

}  // namespace sefra
