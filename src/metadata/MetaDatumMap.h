#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <map>
#include <string>
#include <vector>

#include "metadata/MetaDatum.h"

// Named metadata values of an image: name -> list of datums, at least one
// per name. Copies share one map until one of them changes (copy on write),
// so a reader of one copy is never disturbed by changes made through
// another. Every operation holds this object's lock; operations on two maps
// lock this one first.
class MetaDatumMap {
 public:
  using DataMap = std::map<std::string, std::vector<MetaDatum>>;

  MetaDatumMap() = default;
  MetaDatumMap(const MetaDatumMap& other);
  MetaDatumMap& operator=(const MetaDatumMap& other);
  ~MetaDatumMap();

  // The first datum under the name, or an empty datum. The reference stays
  // valid while this object is not changed.
  const MetaDatum& find(const std::string& name) const;
  int count(const std::string& name) const;
  // Leaves exactly one datum under the name, holding a clone of the value.
  void set(const std::string& name, const boost::any& value);
  void setDatum(const MetaDatum& datum);
  // Appends copies of every datum of other behind this object's own.
  void appendAll(const MetaDatumMap& other);
  void eraseName(const std::string& name);
  std::vector<std::string> names() const;
  int nameCount() const;
  void clearAll();
  // A map of this object's own, copied from other's.
  void copyFrom(const MetaDatumMap& other);

 private:
  // Gives this object a map it alone refers to; called with the lock held.
  void detach();

  mutable boost::mutex m_lock;
  boost::shared_ptr<DataMap> m_data;
  MetaDatum m_emptyDatum;
};
