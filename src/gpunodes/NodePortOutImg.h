#pragma once

#include "gpunodes/NodePortOut.h"
#include "tobel/img.h"

namespace sefra {

// An out port owning one Tobel::img<unsigned short>; in ports connected to it read that very object.
class NodePortOutImg : public NodePortOut {
 public:
  NodePortOutImg(Node* owner, const std::string& name);
  // A copy views the other port's planes.
  NodePortOutImg(const NodePortOutImg& other);
  NodePortOutImg& operator=(const NodePortOutImg& other);
  ~NodePortOutImg() override;

  Tobel::img<unsigned short>& value() { return held; }
  const Tobel::img<unsigned short>& value() const { return held; }
  // The image becomes a view of the source's planes; no pixel is copied.
  void set(const Tobel::img<unsigned short>& source);
  // Gives up the planes; true.
  bool releaseData() override;

 private:
  Tobel::img<unsigned short> held;
};

}  // namespace sefra
