#pragma once

#include <boost/property_tree/ptree_fwd.hpp>
#include <memory>
#include <string>

#include "metadata/KovaFileHeaderV3.h"

namespace Kmc {
class KovaMetadataContainer;
}

// Checks container members against expectations by member name: a text for
// text members, a number or a list of numbers (vectors, boxes, timecode
// words, [numerator, denominator]) for the others, null for an unset member;
// "frameLines" holds the two frame-line blocks.
void expectMembers(const Kmc::KovaMetadataContainer& container, const boost::property_tree::ptree& expected);

// Headers and their expected members from data/container_headers.py, made
// once for the test program.
class ContainerHeaders {
 public:
  static const ContainerHeaders& get();

  KovaRawMeta::KovaFileHeaderV3 header(const std::string& name) const;
  const boost::property_tree::ptree& expected(const std::string& name) const;

 private:
  ContainerHeaders();
  ~ContainerHeaders();
  struct Data;
  std::unique_ptr<Data> data;
};

// 4096 bytes of 0xFF: every field unset.
KovaRawMeta::KovaFileHeaderV3 unsetHeader();

// 4096 bytes of 0xFF with the two fields every decodable header needs: the
// target colour space REC-709 and the image orientation "No flip".
KovaRawMeta::KovaFileHeaderV3 minimalHeader();
