#pragma once

#include "gpunodes/NodePortOut.h"
#include "sefra/Texture.h"

namespace sefra {

class Gpu;

// An out port owning one Texture; in ports connected to it read that very object.
class NodePortOutTexture : public NodePortOut {
 public:
  NodePortOutTexture(Node* owner, Gpu* gpu, const std::string& name);
  ~NodePortOutTexture() override;

  Texture& value() { return held; }
  const Texture& value() const { return held; }
  // Shares the source's GL texture.
  void set(const Texture& source);
  // Keeps the texture; false.
  bool releaseData() override;

 private:
  Texture held;
};

}  // namespace sefra
