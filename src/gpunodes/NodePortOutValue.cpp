/*
 * Implements one out port template for many main-memory types. The port class itself is the same
 * for each type; what differs is settled by overloads of storeValue, copyValue and releaseValue,
 * which the compiler picks from the type held, and by valuePortType, which gives the base class
 * its data type. Setting also clears the stale flag, whereas copying a port leaves the flag to the
 * base class.
 */
#include "gpunodes/NodePortOutValue.h"

#include <Imath/half.h>

#include <utility>
#include <vector>

#include "gpunodes/ImagePortValue.h"
#include "gpunodes/LargeVector.h"
#include "gpunodes/NodeMessage.h"
#include "gpunodes/VariantValueTableData.h"
#include "tobel/img.h"

namespace sefra {

namespace {

template <class T>
void storeValue(T& port, const T& source) {
  port = source;
}

// More specialized than the plain overload, so images land here and go through ImagePortValue
// instead of an ordinary assignment.
template <class T>
void storeValue(Tobel::img<T>& port, const Tobel::img<T>& source) {
  ImagePortValue::store(port, source);
}

template <class T>
void copyValue(T& port, const T& source) {
  port = source;
}

template <class T>
void copyValue(Tobel::img<T>& port, const Tobel::img<T>& source) {
  ImagePortValue::copy(port, source);
}

// The fallback for types without an overload of their own, such as bool, double and NodeMessage:
// the value stays as it was.
template <class T>
bool releaseValue(T&) {
  return false;
}

// Clearing drops the elements, but a std::vector keeps its capacity.
template <class T>
bool releaseValue(std::vector<T>& list) {
  list.clear();
  return true;
}

// Not a template, so it wins over the fallback for this exact type. The table is emptied although
// the result is false.
bool releaseValue(VariantValueTableData& table) {
  table.clear();
  return false;
}

// Gives up the list's contents but still returns false, so the result does not tell whether
// anything was emptied.
template <class T>
bool releaseValue(LargeVector<T>& list) {
  list.reset();
  return false;
}

template <class T>
bool releaseValue(Tobel::img<T>& image) {
  ImagePortValue::release(image);
  return true;
}

}  // namespace

template <>
DataType valuePortType<bool>() {
  return DataType(DataType::Value, DataType::Boolean);
}
template <>
DataType valuePortType<double>() {
  return DataType(DataType::Value, DataType::Double);
}
template <>
DataType valuePortType<std::vector<double>>() {
  return DataType(DataType::Value, DataType::DoubleVector);
}
template <>
DataType valuePortType<std::vector<std::pair<double, double>>>() {
  return DataType(DataType::Value, DataType::DoublePairVector);
}
template <>
DataType valuePortType<VariantValueTableData>() {
  return DataType(DataType::Value, DataType::DataTable);
}
template <>
DataType valuePortType<LargeVector<unsigned char>>() {
  return DataType(DataType::Value, DataType::LargeVectorU8);
}
template <>
DataType valuePortType<LargeVector<unsigned short>>() {
  return DataType(DataType::Value, DataType::LargeVectorU16);
}
// Image types are described by a single code; the other types here combine DataType::Value with a
// second code for what is held.
template <>
DataType valuePortType<Tobel::img<float>>() {
  return DataType(DataType::FloatImage);
}
template <>
DataType valuePortType<Tobel::img<Imath::half>>() {
  return DataType(DataType::HalfImage);
}
template <>
DataType valuePortType<NodeMessage>() {
  return DataType(DataType::Value, DataType::NamedAny);
}

template <class T>
NodePortOutValue<T>::NodePortOutValue(Node* owner, const std::string& name)
    : NodePortOut(owner, name, valuePortType<T>()) {}

// The base is copied first; held starts out value-initialized and is then filled by the overload
// for its type.
template <class T>
NodePortOutValue<T>::NodePortOutValue(const NodePortOutValue& other) : NodePortOut(other) {
  copyValue(held, other.held);
}

template <class T>
NodePortOutValue<T>& NodePortOutValue<T>::operator=(const NodePortOutValue& other) {
  if (&other == this) return *this;
  NodePortOut::operator=(other);
  copyValue(held, other.held);
  return *this;
}

template <class T>
NodePortOutValue<T>::~NodePortOutValue() = default;

template <class T>
void NodePortOutValue<T>::set(const T& source) {
  storeValue(held, source);
  setStale(false);
}

template <class T>
bool NodePortOutValue<T>::releaseData() {
  return releaseValue(held);
}

// A new type needs a valuePortType specialization and a line here.
template class NodePortOutValue<bool>;
template class NodePortOutValue<double>;
template class NodePortOutValue<std::vector<double>>;
template class NodePortOutValue<std::vector<std::pair<double, double>>>;
template class NodePortOutValue<VariantValueTableData>;
template class NodePortOutValue<LargeVector<unsigned char>>;
template class NodePortOutValue<LargeVector<unsigned short>>;
template class NodePortOutValue<Tobel::img<float>>;
template class NodePortOutValue<Tobel::img<Imath::half>>;
template class NodePortOutValue<NodeMessage>;

}  // namespace sefra
