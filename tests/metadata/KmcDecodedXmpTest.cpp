/*
 * Takes a script-made header through decoding, XMP writing and exiftool, then compares the listing
 * with the script's values. Each step needs the previous one's result, so a failure ends the test
 * at once. Single values must match as text, while lists are reduced to numbers by numbersIn and
 * compared with a tolerance.
 */
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <string>

#include "ContainerExpectations.h"
#include "metadata/xmp/KmcRawHeaderDecoder.h"
#include "metadata/xmp/KovaMetadataContainer.h"
#include "metadata/xmp/XmpPacket.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

// The numbers of an element's text nodes; "n/d" is a quotient.
std::vector<double> numbersIn(const std::string& content) {
  std::vector<double> numbers;
  std::string text;
  // Skips the blank text between elements. A fraction is divided out, so "24000/1001" becomes
  // about 23.976.
  const auto take = [&numbers](const std::string& item) {
    const size_t first = item.find_first_not_of(" \n\t");
    if (first == std::string::npos) return;
    const size_t slash = item.find('/');
    numbers.push_back(slash == std::string::npos ? std::stod(item.substr(first))
                                                 : std::stod(item.substr(first, slash - first)) / std::stod(item.substr(slash + 1)));
  };
  bool inTag = false;
  for (const char c : content) {
    if (c == '<' || c == '>') {
      // Text is taken when a tag opens and dropped when it closes, so tag names never reach the
      // number parser: "<li>1/2</li><li>3</li>" gives 0.5 and 3.
      if (!inTag) take(text);
      text.clear();
      inTag = c == '<';
    } else {
      text += c;
    }
  }
  // Content without tags meets no '<', so its value is taken here.
  take(text);
  return numbers;
}

}  // namespace

// A container decoded from a camera header, written by the XMP mapping and
// read by exiftool: the values exiftool lists are the ones Python computed
// from the header's fields.
TEST(DecodedContainerXmp, ExiftoolListsWhatPythonComputed) {
  Kmc::KovaMetadataContainer container;
  ASSERT_FALSE(Kmc::decodeRawHeader(container, ContainerHeaders::get().header("full"), 5).isError);
  char* packet = nullptr;
  const Kmc::ErrorValue written = Kmc::writeXmpPacket(&packet, container, 1, 10);
  ASSERT_FALSE(written.isError) << written.message;
  ASSERT_NE(packet, nullptr);
  TestSupport::TemporaryFolder folder;
  TestSupport::writeFile(folder.file("clip.xmp"), packet);
  // The writer hands over a malloc-style buffer, which can be freed once the file holds its text.
  std::free(packet);
  std::string listed;
  // With -n exiftool prints plain values instead of its readable forms, which the number parser
  // needs; -X gives the XML searched below.
  ASSERT_EQ(TestSupport::runProgram({"exiftool", "-X", "-n", folder.file("clip.xmp")}, &listed), 0);
  for (const auto& [tag, want] : ContainerHeaders::get().expected("xmp")) {
    SCOPED_TRACE(tag);
    const std::string open = "<XMP-" + tag + ">", close = "</XMP-" + tag + ">";
    const size_t start = listed.find(open), end = listed.find(close);
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << listed;
    const std::string content = listed.substr(start + open.size(), end - start - open.size());
    if (want.empty()) {
      EXPECT_EQ(content, want.data());
      continue;
    }
    const std::vector<double> got = numbersIn(content);
    // Equal sizes are required before the loop, because the iterator over the expected values has
    // no end check of its own.
    ASSERT_EQ(got.size(), want.size()) << content;
    auto item = want.begin();
    for (double value : got) {
      const double expected = std::stod((item++)->second.data());
      // Printed decimals may be rounded, so the tolerance grows with the value but never falls
      // below 1e-6.
      EXPECT_NEAR(value, expected, 1e-6 * std::max(1.0, std::fabs(expected))) << content;
    }
  }
}
