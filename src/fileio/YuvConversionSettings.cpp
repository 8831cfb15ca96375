/*
 * Turns a keyword string into an algorithm and a range number, and repacks pixels between 4:2:2
 * and 4:4:4. Parsing starts from defaults, lets each token overwrite one of them, and then checks
 * the combination as a whole; a single problem discards both numbers. The two repacking functions
 * work on plain buffers and do not consult the settings.
 */
#include "fileio/YuvConversionSettings.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <vector>

#include "base/Environment.h"

namespace Kova::Trelo {

namespace {

struct Keyword {
  const char* text;
  int value;
};

const Keyword kRanges[] = {{"videosafe", 1}, {"fullrange", 2}};
const Keyword kAlgorithms[] = {{"old", 1},       {"YUV", 2},       {"reference", 3},
                               {"reffast", 4},   {"vaskel", 5},    {"tamro444d", 6},
                               {"tamro444i", 7}, {"tamro422d", 8}, {"tamro422i", 9}};

template <size_t N>
bool match(const std::string& token, const Keyword (&keywords)[N], int& target) {
  // The target is written only on a match. That lets parse() try each token on both tables without
  // losing a default or an earlier choice.
  for (const Keyword& keyword : keywords)
    if (boost::algorithm::iequals(token, keyword.text)) {
      target = keyword.value;
      return true;
    }
  return false;
}

}  // namespace

YuvConversionSettings::YuvConversionSettings(bool fromEnvironment) {
  std::string value;
  if (fromEnvironment && environmentValue("KL_YUV_CONVERSION", value)) parse(value);
}

void YuvConversionSettings::parse(const std::string& value) {
  messages.clear();
  algorithm = 4;
  range = 2;
  // An empty value is valid and keeps the defaults 4 and 2, unlike the default constructor, which
  // leaves both at 0.
  if (value.empty()) return;
  std::vector<std::string> tokens;
  boost::algorithm::split(tokens, value, boost::algorithm::is_any_of(",; "), boost::algorithm::token_compress_on);
  // Compression merges neighbouring separators, but one at the start or end still yields an empty
  // token, which would count as an invalid entry below.
  std::erase(tokens, std::string());
  int ranges = 0, algorithms = 0, problems = 0;
  for (const std::string& token : tokens) {
    const bool isRange = match(token, kRanges, range);
    const bool isAlgorithm = match(token, kAlgorithms, algorithm);
    ranges += isRange;
    algorithms += isAlgorithm;
    if (!isRange && !isAlgorithm) {
      messages += "invalid value " + token + " ";
      ++problems;
    }
  }
  auto problem = [&](const std::string& text) {
    messages += text;
    ++problems;
  };
  // Checked after all tokens, so their order does not matter: "old,videosafe" gives 1 and 1, while
  // "old" alone keeps range 2 and is refused.
  if (algorithm == 1 && range != 1) problem("old algorithm can only work with videosafe range ");
  // Repeating the same keyword counts too, so "YUV,YUV" is a problem.
  if (algorithms > 1) problem("YUV conversion algorithm specified more than once");
  if (ranges > 1) problem("YUV conversion range specified more than once");
  if (ranges + algorithms != static_cast<int>(tokens.size())) problem("invalid entries in " + value + " ");
  if (problems > 0) algorithm = range = 0;
}

void yuv422To444(const unsigned short* in, unsigned short* out, int count) {
  if (in == nullptr || out == nullptr || count < 2 || count % 2 != 0) return;
  // Each pair reads 4 values and writes 6, so the output runs ahead of the input and the two
  // buffers must not overlap.
  for (int pair = 0; pair < count / 2; ++pair, in += 4, out += 6) {
    const unsigned short cb = in[0], y0 = in[1], cr = in[2], y1 = in[3];
    out[0] = y0, out[1] = cb, out[2] = cr;
    out[3] = y1, out[4] = cb, out[5] = cr;
  }
}

void yuv444To422(const unsigned short* in, unsigned short* out, int count) {
  if (in == nullptr || out == nullptr || count < 2 || count % 2 != 0) return;
  for (int pair = 0; pair < count / 2; ++pair, in += 6, out += 4) {
    // Cb comes from the first pixel and Cr from the second, without averaging. Data expanded by
    // yuv422To444() has equal chroma within a pair and so comes back unchanged.
    const unsigned short y0 = in[0], cb0 = in[1], y1 = in[3], cr1 = in[5];
    out[0] = cb0, out[1] = y0, out[2] = cr1, out[3] = y1;
  }
}

}  // namespace Kova::Trelo
