#pragma once

#include <Imath/half.h>

#include "gpunodes/OpenCLImage.h"
#include "gpunodes/NodePortOut.h"

namespace sefra {

// The data type of the OpenCL image ports of elements T.
template <class T>
DataType openCLImagePortType();
template <>
DataType openCLImagePortType<unsigned short>();
template <>
DataType openCLImagePortType<Imath::half>();

// An out port owning one OpenCLImage<T>; in ports connected to it read that very
// object. Instances for unsigned short and half.
template <class T>
class NodePortOutOpenCLImage : public NodePortOut {
 public:
  NodePortOutOpenCLImage(Node* owner, Gpu* gpu, const std::string& name);
  ~NodePortOutOpenCLImage() override;

  OpenCLImage<T>& value() { return held; }
  const OpenCLImage<T>& value() const { return held; }
  // A copy of the source, sharing its memory object.
  void set(const OpenCLImage<T>& source);
  // Keeps the image; false.
  bool releaseData() override;

 private:
  OpenCLImage<T> held;
};

}  // namespace sefra
