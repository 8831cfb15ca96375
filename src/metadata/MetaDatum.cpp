/*
 * Keeps a name beside a boost::any; clearing swaps in a fresh any, which releases the old value
 * and makes empty() true again.
 */
#include "metadata/MetaDatum.h"

MetaDatum::MetaDatum(const std::string& name, const boost::any& value) : m_name(name), m_value(value) {}

MetaDatum& MetaDatum::operator=(const MetaDatum& other) {
  if (this == &other) return *this;
  m_name = other.m_name;
  m_value = other.m_value;
  return *this;
}

MetaDatum::~MetaDatum() = default;

void MetaDatum::clearDatum() {
  m_name.clear();
  m_value = boost::any();
}
