#pragma once

#include <boost/any.hpp>
#include <map>
#include <string>

namespace sefra {

template <class T>
struct LargeVectorBuffer;

// A one-dimensional sample array whose copies share one buffer until one of
// them is written (copy on write), with a table of named properties that every
// copy has of its own. Instantiated for unsigned char and unsigned short.
template <class T>
class LargeVector {
 public:
  LargeVector();
  // Room for count elements, left as allocated.
  explicit LargeVector(unsigned count);
  LargeVector(const T* source, unsigned count);
  LargeVector(const LargeVector& other);
  LargeVector& operator=(const LargeVector& other);
  ~LargeVector();

  unsigned size() const;
  // The mutable accessors give this object a buffer of its own first.
  T* data();
  const T* data() const;
  // No index check: callers keep index < size().
  T* at(unsigned index);
  const T* at(unsigned index) const;

  // Drops the elements; the properties stay.
  void reset();

  // An empty value for a missing key.
  boost::any property(const std::string& key) const;
  void setProperty(const std::string& key, const boost::any& value);

  // How many objects share this object's buffer.
  int useCount() const;

 private:
  static LargeVectorBuffer<T>* allocate(unsigned count);
  static void release(LargeVectorBuffer<T>* buffer);
  void unshare();

  LargeVectorBuffer<T>* buffer;
  std::map<std::string, boost::any> properties;
};

extern template class LargeVector<unsigned char>;
extern template class LargeVector<unsigned short>;

}  // namespace sefra
