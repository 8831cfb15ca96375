#pragma once

#include <Imath/half.h>

#include <utility>
#include <vector>

#include "gpunodes/NodeMessage.h"
#include "gpunodes/NodePortOut.h"

namespace Tobel {
template <class T>
class img;
}

namespace sefra {

template <class T>
class LargeVector;
class VariantValueTableData;

// The data type of the value ports holding a T.
template <class T>
DataType valuePortType();
template <>
DataType valuePortType<bool>();
template <>
DataType valuePortType<double>();
template <>
DataType valuePortType<std::vector<double>>();
template <>
DataType valuePortType<std::vector<std::pair<double, double>>>();
template <>
DataType valuePortType<VariantValueTableData>();
template <>
DataType valuePortType<LargeVector<unsigned char>>();
template <>
DataType valuePortType<LargeVector<unsigned short>>();
template <>
DataType valuePortType<Tobel::img<float>>();
template <>
DataType valuePortType<Tobel::img<Imath::half>>();
template <>
DataType valuePortType<NodeMessage>();

// An out port holding a value in main memory: a plain value, a vector, a
// table, a large vector, a named message or a float or half image. Instances
// are made in NodePortOutValue.cpp.
template <class T>
class NodePortOutValue : public NodePortOut {
 public:
  NodePortOutValue(Node* owner, const std::string& name);
  NodePortOutValue(const NodePortOutValue& other);
  NodePortOutValue& operator=(const NodePortOutValue& other);
  ~NodePortOutValue() override;

  T& value() { return held; }
  const T& value() const { return held; }
  // Images are held as views of the source's planes, large vectors share
  // their buffer; the rest is copied. Clears the stale flag.
  void set(const T& source);
  // Empties the value; true for vectors and images, false for the rest.
  // The stale flag is left as it is.
  bool releaseData() override;

 private:
  T held{};
};

}  // namespace sefra
