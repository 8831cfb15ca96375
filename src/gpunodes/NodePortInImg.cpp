/*
 * Limits connections to out ports of data type Image and offers a marking and a non-marking read.
 */
#include "gpunodes/NodePortInImg.h"

#include "gpunodes/NodePortOutImg.h"

namespace sefra {

NodePortInImg::NodePortInImg(Node* owner, const std::string& name) : NodePortIn(owner, name, DataType(DataType::Image)) {}

Tobel::img<unsigned short>& NodePortInImg::get() { return readOutPortAs<NodePortOutImg>().value(); }

// The peek yields a non-const port; the return type is what keeps the image read-only for callers.
const Tobel::img<unsigned short>& NodePortInImg::get() const { return peekOutPortAs<NodePortOutImg>().value(); }

}  // namespace sefra
