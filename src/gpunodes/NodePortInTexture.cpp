/*
 * Limits connections to out ports of data type Texture; get marks this port read and returns the
 * held texture by reference.
 */
#include "gpunodes/NodePortInTexture.h"

#include "gpunodes/NodePortOutTexture.h"

namespace sefra {

NodePortInTexture::NodePortInTexture(Node* owner, const std::string& name) : NodePortIn(owner, name, DataType(DataType::Texture)) {}

Texture& NodePortInTexture::get() { return readOutPortAs<NodePortOutTexture>().value(); }

}  // namespace sefra
