/*
 * Keeps named lists of datums behind a shared pointer that copies of the object hold in common.
 * Copying and assigning just share the pointer; set, appendAll and eraseName first call detach, so
 * that they write to a map no other object sees. A null pointer stands for a map without names,
 * and the readers test for it.
 */
#include "metadata/MetaDatumMap.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

using Guard = boost::lock_guard<boost::mutex>;

MetaDatumMap::MetaDatumMap(const MetaDatumMap& other) {
  Guard guard(other.m_lock);
  m_data = other.m_data;
}

MetaDatumMap& MetaDatumMap::operator=(const MetaDatumMap& other) {
  if (this == &other) return *this;
  Guard mine(m_lock);
  Guard theirs(other.m_lock);
  m_data = other.m_data;
  return *this;
}

MetaDatumMap::~MetaDatumMap() = default;

// After b = a the use count is 2, so the first change to b clones the map and leaves a with the
// old one.
void MetaDatumMap::detach() {
  if (!m_data)
    m_data = boost::make_shared<DataMap>();
  else if (m_data.use_count() != 1)
    m_data = boost::make_shared<DataMap>(*m_data);
}

const MetaDatum& MetaDatumMap::find(const std::string& name) const {
  Guard guard(m_lock);
  if (!m_data) return m_emptyDatum;
  const auto found = m_data->find(name);
  return found == m_data->end() ? m_emptyDatum : found->second.front();
}

int MetaDatumMap::count(const std::string& name) const {
  Guard guard(m_lock);
  if (!m_data) return 0;
  const auto found = m_data->find(name);
  return found == m_data->end() ? 0 : static_cast<int>(found->second.size());
}

void MetaDatumMap::set(const std::string& name, const boost::any& value) {
  Guard guard(m_lock);
  detach();
  std::vector<MetaDatum>& list = (*m_data)[name];
  // A new name starts with an empty list and grows to one datum, a list of three shrinks to one;
  // find relies on this when it takes front().
  list.resize(1);
  list.front().setName(name);
  list.front().setValue(value);
}

void MetaDatumMap::setDatum(const MetaDatum& datum) {
  // No lock is held here, because set takes it and boost::mutex is not recursive.
  const MetaDatum copy(datum);
  set(copy.getName(), copy.cloneValue());
}

void MetaDatumMap::appendAll(const MetaDatumMap& other) {
  if (this == &other) return;
  Guard mine(m_lock);
  // Must come before the loop: if both objects share one map, the loop would otherwise insert into
  // the very lists it is reading.
  detach();
  Guard theirs(other.m_lock);
  if (!other.m_data) return;
  for (const auto& [name, list] : *other.m_data) {
    std::vector<MetaDatum>& target = (*m_data)[name];
    target.insert(target.end(), list.begin(), list.end());
  }
}

void MetaDatumMap::eraseName(const std::string& name) {
  Guard guard(m_lock);
  detach();
  m_data->erase(name);
}

std::vector<std::string> MetaDatumMap::names() const {
  Guard guard(m_lock);
  std::vector<std::string> result;
  if (m_data)
    for (const auto& entry : *m_data) result.push_back(entry.first);
  return result;
}

int MetaDatumMap::nameCount() const {
  Guard guard(m_lock);
  return m_data ? static_cast<int>(m_data->size()) : 0;
}

void MetaDatumMap::clearAll() {
  Guard guard(m_lock);
  m_data.reset();
}

void MetaDatumMap::copyFrom(const MetaDatumMap& other) {
  if (this == &other) return;
  Guard mine(m_lock);
  Guard theirs(other.m_lock);
  // Unlike assignment, this clones at once, and the result is never a null map.
  m_data = other.m_data ? boost::make_shared<DataMap>(*other.m_data) : boost::make_shared<DataMap>();
}
