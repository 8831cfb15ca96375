#pragma once

#include <boost/property_tree/ptree.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "support/TemporaryFolder.h"

// The raw frames and DPX files of data/raw_header_fixtures.py, written once
// for the test program, with the bytes a reader must return beside them.
class RawHeaderFixtures {
 public:
  static const RawHeaderFixtures& get();

  std::string path(const std::string& name) const { return folder.file(name); }
  std::string bytes(const std::string& name) const;
  const boost::property_tree::ptree& facts(const std::string& name) const;

 private:
  RawHeaderFixtures();

  TestSupport::TemporaryFolder folder;
  boost::property_tree::ptree all;
};

// An open file closed at the end of the scope.
using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
FileHandle openFile(const std::string& path);
