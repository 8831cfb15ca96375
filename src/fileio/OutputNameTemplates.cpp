/*
 * Fills $-variables in folder and file-name patterns and splits file names into reel, scene and
 * take. Both expand functions copy the pattern and pass it through one replacement after another;
 * text inserted by one step is searched by the later ones, so the order of steps can change the
 * result. The values of $seqdir and $inputfile are worked out from the input path after its
 * separators are made uniform.
 */
#include "fileio/OutputNameTemplates.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/ErrorValue.h"
#include "base/PathFunctions.h"
#include "fileio/SequenceFileName.h"

namespace {

void replaceFirst(std::string& text, const std::string& variable, const std::string& value) {
  const size_t at = text.find(variable);
  if (at != std::string::npos) text.replace(at, variable.size(), value);
}

// The whole text must be one decimal number: a leading minus is read, while a leading plus,
// trailing characters or overflow make it fail.
bool readInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string resolution(unsigned long long width, unsigned long long height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The input file without extension and frame number, or without its ranges
// and placeholders when it is a sequence name.
std::string inputFileBase(const std::string& inputFile) {
  std::string text = inputFile;
  toForwardSlashes(text);
  std::string placeholders;
  int before = -1;
  int after = -1;
  bool plain = true;
  try {
    // A true result means an ordinary file name. An ErrorValue thrown by either call sends the
    // name down the ordinary route as well, so a name that cannot be parsed still yields a base.
    plain = findSequencePlaceholders(text, placeholders, before, after);
    if (!plain) {
      parseSequenceRanges(text, before);
      text.erase(static_cast<size_t>(before + 1));
      if (!text.empty() && text.back() == '.') text.pop_back();
      return text;
    }
  } catch (const ErrorValue&) {
    plain = true;
  }
  const size_t dot = text.rfind('.');
  const std::string removed = dot == std::string::npos ? std::string() : text.substr(dot);
  if (dot != std::string::npos) text.erase(dot);
  // An ordinary shot.0012.dpx loses .dpx, then 0012, then the dot, giving shot. An .mxf name keeps
  // its digits: clip01.mxf gives clip01.
  if (removed != ".mxf") {
    while (!text.empty() && isFrameDigit(text.back())) text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

void expandInputFile(std::string& text, const std::string& inputFile) {
  replaceFirst(text, "$inputfile", inputFileBase(inputFile));
}

// Takes ":N" (or ":+N") at position at when it ends at a ':' or '/' and its
// number reads; removes it from the text.
bool takeSeqdirNumber(std::string& text, size_t at, int& value) {
  if (at >= text.size() || text[at] != ':') return false;
  const size_t end = text.find_first_of(":/", at + 1);
  if (end == std::string::npos) return false;
  std::string number = text.substr(at + 1, end - at - 1);
  // A plus makes the value negative, which seqdirOf reads as a count from the end: :+2 gives -2.
  const bool negative = !number.empty() && number[0] == '+';
  if (negative) number.erase(0, 1);
  if (!readInt(number, value)) return false;
  if (negative) value = -value;
  // Erasing only up to the separator leaves the next ':' at the same position, so a second call
  // with the same at reads the second number: $seqdir:1:2/x loses :1, then :2.
  text.erase(at, end - at);
  return true;
}

// Position of the n-th '/' (from 1), or npos.
size_t nthSlash(const std::string& text, int n) {
  size_t at = std::string::npos;
  for (size_t i = 0; i < text.size() && n > 0; ++i)
    if (text[i] == '/' && --n == 0) at = i;
  return n == 0 ? at : std::string::npos;
}

std::string seqdirOf(const std::string& inputFile, const std::string& globalDir, int first, int last) {
  std::string text = inputFile;
  toForwardSlashes(text);
  while (!text.empty() && text.back() == '/') text.pop_back();
  for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//")) text.erase(at, 1);
  // C:/a becomes C/a, so a drive letter is counted and kept like a folder.
  if (text.size() >= 2 && text[1] == ':') text.erase(1, 1);
  const int slashes = static_cast<int>(std::count(text.begin(), text.end(), '/'));
  // For /a/b/c/f.dpx there are 4 slashes. first = 1 drops 1 and cuts at the second slash, leaving
  // b/c/f.dpx; first = -2 drops 2 and cuts at the third, leaving c/f.dpx, the last two parts.
  // Dropping more than there is leaves an empty text.
  const int dropped = first >= 0 ? std::min(slashes + 1, first) : std::max(0, first + slashes);
  if (dropped > 0) {
    const size_t cut = nthSlash(text, dropped + 1);
    text = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  }
  // The file name counts as the first trailing part: b/c/f.dpx with last = 1 is cut at its second
  // slash and becomes b/c. A count above the number of slashes empties the text.
  if (last > 0) {
    const int total = static_cast<int>(std::count(text.begin(), text.end(), '/'));
    const size_t cut = total >= last ? nthSlash(text, total - last + 1) : std::string::npos;
    text = cut == std::string::npos ? std::string() : text.substr(0, cut);
  }
  if (!globalDir.empty() && text.compare(0, globalDir.size(), globalDir) == 0) {
    text.erase(0, globalDir.size());
    if (!text.empty() && text[0] == '/') text.erase(0, 1);
  } else {
    size_t shared = 0;
    while (shared < text.size() && shared < globalDir.size() && text[shared] == globalDir[shared]) ++shared;
    // Going back to the last slash inside the shared characters cuts at whole folders: /a/bc
    // against /a/bd loses /a/ and keeps bc. With nothing shared, shared - 1 would wrap round and
    // find the last slash of the text instead.
    const size_t slash = shared == 0 ? std::string::npos : text.rfind('/', shared - 1);
    if (slash != std::string::npos) text.erase(0, slash + 1);
  }
  if (text.size() > 2 && isLetter(text[0]) && text[1] == ':') text.erase(0, 3);
  return text;
}

void expandSeqdir(std::string& text, const std::string& inputFile, const std::string& globalDir) {
  const size_t at = text.find("$seqdir");
  if (at == std::string::npos) return;
  int first = 0;
  int last = 0;
  const size_t afterName = at + 7;
  if (takeSeqdirNumber(text, afterName, first)) takeSeqdirNumber(text, afterName, last);
  const std::string folders = seqdirOf(inputFile, globalDir, first, last);
  text.replace(at, 7, folders);
  // An empty result turns out/$seqdir/x into out//x; one of the doubled slashes is taken out
  // again.
  if (folders.empty()) {
    const size_t doubled = text.rfind("//");
    if (doubled != std::string::npos) text.erase(doubled, 1);
  }
}

void expandPathParts(std::string& text, const std::string& path) {
  if (path.empty()) return;
  const std::vector<std::string> parts = splitPathReversed(path, "/");
  // The count is taken before any replacement, so a '$' inside an inserted part cannot keep the
  // loop going, and as a pass removes at most one, each find succeeds.
  const long passes = std::count(text.begin(), text.end(), '$');
  for (long pass = 0; pass < passes; ++pass) {
    const size_t dollar = text.find('$');
    size_t end = dollar + 1;
    while (end < text.size() && isFrameDigit(text[end])) ++end;
    int index = 0;
    if (end == dollar + 1 || !readInt(text.substr(dollar + 1, end - dollar - 1), index)) continue;
    if (index < 0 || static_cast<size_t>(index) >= parts.size()) continue;
    text.replace(dollar, end - dollar, parts[static_cast<size_t>(index)]);
  }
}

}  // namespace

std::vector<std::string> getOutputPathVariables() {
  return {"$globaldir", "$resolution", "$seqdir", "$reel", "$scene", "$take", "$format", "$inputfile"};
}

std::vector<std::string> getOutputFileNameVariables() { return {"$inputfile", "$timecode"}; }

std::string expandOutputPathTemplate(const std::string& pattern, unsigned width, unsigned height,
                                     const std::string& globalDir, const std::string& reel, const std::string& scene,
                                     const std::string& take, const std::string& inputFile,
                                     const std::string& format) {
  std::string text = pattern;
  replaceFirst(text, "$globaldir", globalDir);
  replaceFirst(text, "$resolution", resolution(width, height));
  expandSeqdir(text, inputFile, globalDir);
  replaceFirst(text, "$reel", reel);
  replaceFirst(text, "$scene", scene);
  replaceFirst(text, "$take", take);
  replaceFirst(text, "$format", format);
  expandInputFile(text, inputFile);
  return text;
}

std::string expandOutputFileNameTemplate(const std::string& pattern, const std::string& inputFile,
                                         const std::string& timecode, const std::string& path,
                                         const std::string& reel, const std::string& scene, const std::string& take,
                                         const std::string& format, int width, unsigned height) {
  std::string text = pattern;
  expandInputFile(text, inputFile);
  replaceFirst(text, "$timecode", timecode);
  replaceFirst(text, "$reel", reel);
  replaceFirst(text, "$scene", scene);
  replaceFirst(text, "$take", take);
  replaceFirst(text, "$format", format);
  replaceFirst(text, "$resolution", std::to_string(width) + "x" + std::to_string(height));
  // Numbered parts come last because expandPathParts works on the first '$' left in the text; a
  // named variable still standing there would hold it up.
  expandPathParts(text, path);
  return text;
}

std::vector<std::string> splitPathReversed(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> parts;
  if (delimiters.empty()) {
    if (!text.empty()) parts.push_back(text);
    return parts;
  }
  std::string rest = text;
  // /a//b/ split at / gives b, an empty part and a: the leading delimiter is dropped and the final
  // one adds no part.
  if (rest.find_first_of(delimiters) == 0) rest.erase(0, delimiters.size());
  while (!rest.empty()) {
    const size_t at = rest.find_first_of(delimiters);
    if (at == std::string::npos) {
      parts.insert(parts.begin(), rest);
      break;
    }
    parts.insert(parts.begin(), rest.substr(0, at));
    rest.erase(0, std::min(rest.size(), at + delimiters.size()));
  }
  return parts;
}

ErrorValue parseFileNameToReelSceneTake(const std::string& name, std::string& reel, std::string& scene,
                                        std::string& take) {
  reel.clear();
  scene.clear();
  take.clear();
  if (name.size() < 9)
    return ErrorValue("parseFileNameToReelSceneTake: expected at least 9 characters, got %d",
                      static_cast<int>(name.size()));
  size_t fieldStart = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] != '_') continue;
    const char left = name[i - 1];
    // An underscore that ends the name has no right neighbour.
    const char right = i + 1 < name.size() ? name[i + 1] : '\0';
    const std::string field = name.substr(fieldStart, i - fieldStart);
    const std::string lower = lowerCase(field);
    // A take followed by more digits is stored early in case no later underscore closes the field;
    // in take1_2_ it is first take1 and then becomes take1_2.
    if (lower.size() >= 4 && lower.find("take") != std::string::npos && isFrameDigit(left) && isFrameDigit(right))
      take = field;
    // Not every underscore ends a field. In A001_C002_0101AB_ the first one does, giving reel
    // A001; the second stands between digits while scene is empty and is kept, so scene becomes
    // C002_0101AB at the third.
    const bool goesOn = ((reel.empty() || scene.empty()) && isFrameDigit(left) && isFrameDigit(right)) ||
                        (isLetter(left) && (isFrameDigit(right) || isLetter(right) || right == '_')) ||
                        (left == '_' && right == '_') || (left == '_' && isFrameDigit(right));
    if (goesOn) continue;
    // A keyword in the field decides its place and overwrites what was there; other fields fill
    // reel, scene and take in that order.
    if (lower.find("reel") != std::string::npos)
      reel = field;
    else if (lower.find("scene") != std::string::npos)
      scene = field;
    else if (lower.find("take") != std::string::npos)
      take = field;
    else if (reel.empty())
      reel = field;
    else if (scene.empty())
      scene = field;
    else if (take.empty())
      take = field;
    else
      return ErrorValue("Already set reel scene and take but there are some unprocessed underscores.");
    fieldStart = i + 1;
  }
  return ErrorValue();
}
