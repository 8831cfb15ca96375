/*
 * Runs a Python script once to fill a temporary folder with test files and facts.json, then serves
 * paths, bytes and parsed facts from it through one shared object.
 */
#include "RawHeaderFixtures.h"

#include <boost/property_tree/json_parser.hpp>
#include <stdexcept>

#include "support/ExternalProgram.h"
#include "support/FileContents.h"

RawHeaderFixtures::RawHeaderFixtures() : folder("lumora-raw-headers") {
  const std::string script = LUMORA_TEST_DATA_DIR "/raw_header_fixtures.py";
  if (TestSupport::runProgram({TestSupport::pythonInterpreter(), script, folder.path()}) != 0)
    throw std::runtime_error("raw_header_fixtures.py failed");
  boost::property_tree::read_json(folder.file("facts.json"), all);
}

const RawHeaderFixtures& RawHeaderFixtures::get() {
  // Built on the first call; if the constructor throws, the next call tries again.
  static const RawHeaderFixtures fixtures;
  return fixtures;
}

std::string RawHeaderFixtures::bytes(const std::string& name) const { return TestSupport::readFile(path(name)); }

const boost::property_tree::ptree& RawHeaderFixtures::facts(const std::string& name) const {
  // File names contain dots, which the default path separator would split: "v3.kov" would be
  // looked up as "kov" inside "v3".
  return all.get_child(boost::property_tree::ptree::path_type(name, '/'));
}

FileHandle openFile(const std::string& path) { return FileHandle(std::fopen(path.c_str(), "rb"), &std::fclose); }
