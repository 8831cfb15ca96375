#pragma once

#include <Imath/half.h>

#include "gpunodes/CudaImage.h"
#include "gpunodes/NodePortOut.h"

namespace sefra {

// The data type of the CUDA image ports of elements T.
template <class T>
DataType cudaImagePortType();
template <>
DataType cudaImagePortType<unsigned short>();
template <>
DataType cudaImagePortType<Imath::half>();

// An out port owning one CudaImage<T>; in ports connected to it read that very
// object. Instances for unsigned short and half.
template <class T>
class NodePortOutCudaImage : public NodePortOut {
 public:
  NodePortOutCudaImage(Node* owner, Gpu* gpu, const std::string& name);
  ~NodePortOutCudaImage() override;

  CudaImage<T>& value() { return held; }
  const CudaImage<T>& value() const { return held; }
  // Shares the source's device memory and takes its layout.
  void set(const CudaImage<T>& source);
  // Keeps the image; false.
  bool releaseData() override;

 private:
  CudaImage<T> held;
};

}  // namespace sefra
