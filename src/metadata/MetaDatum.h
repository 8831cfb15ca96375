#pragma once

#include <boost/any.hpp>
#include <string>

// A named value of any copyable type. Copies clone the value, so two datums
// never share a value object; a held boost::shared_ptr is cloned as a
// pointer and still refers to the one object.
class MetaDatum {
 public:
  MetaDatum() = default;
  MetaDatum(const std::string& name, const boost::any& value);
  MetaDatum(const MetaDatum& other) = default;
  MetaDatum& operator=(const MetaDatum& other);
  virtual ~MetaDatum();

  std::string getName() const { return m_name; }
  void setName(const std::string& name) { m_name = name; }
  // A clone of the value; empty when there is none.
  boost::any cloneValue() const { return m_value; }
  void setValue(const boost::any& value) { m_value = value; }
  // The value as T; throws boost::bad_any_cast when another type is held.
  template <class T>
  T valueAs() const {
    return boost::any_cast<T>(m_value);
  }
  bool empty() const { return m_value.empty(); }
  void clearDatum();
  bool operator<(const MetaDatum& other) const { return m_name < other.m_name; }

 private:
  std::string m_name;
  boost::any m_value;
};
