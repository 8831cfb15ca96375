/*
 * Normalises a camera model text by trimming and upper-casing it, then takes its family from the
 * leading words, so " Kova jz 5" gives "KOVAJZ".
 */
#include "clips/qtmeta/CameraModelText.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <locale>
#include <vector>

std::string trimmedUpperText(const std::string& text) {
  return boost::algorithm::to_upper_copy(boost::algorithm::trim_copy(text, std::locale()), std::locale());
}

std::string cameraFamilyFromModel(const std::string& model) {
  std::vector<std::string> words;
  // Every blank separates, so two in a row make an empty second word and "JZ" is then not joined.
  boost::algorithm::split(words, trimmedUpperText(model), boost::algorithm::is_any_of(" "));
  if (words.empty()) return {};
  if (words.size() >= 2 && words[1] == "JZ") return words[0] + words[1];
  return words[0];
}
