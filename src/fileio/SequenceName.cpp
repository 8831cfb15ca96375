/*
 * Holds a frame series as a printf-like pattern and builds the file name of a given frame from it.
 * The same fields are filled from two sides: setParts takes literal parts and composes the
 * pattern, while setName stores a pattern and lets parse cut it up. The pattern holds a literal
 * percent sign doubled and the parts hold it single, so getFrameName can join the parts without
 * any formatting call. A failed parse leaves the pattern text in place but empties the parts and
 * sets status to false.
 */
#include "fileio/SequenceName.h"


#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"

namespace {

std::string escapePercent(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '%') escaped += '%';
    escaped += c;
  }
  return escaped;
}

std::string unescapePercent(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

// The first '%' from start that is not part of a literal "%%".
size_t findSpecifier(const std::string& text, size_t start) {
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Pairs are taken from the left, so in "%%%04d" the first two signs are literal and the
    // specifier starts at the third.
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    return i;
  }
  return std::string::npos;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isDriveRelative(const std::string& text) {
  return text.size() >= 3 && (text[0] == 'd' || text[0] == 'D') && (text[1] == 'r' || text[1] == 'R') &&
         text[2] == ':';
}

// Every "/./" (either separator) shrinks to its first separator.
std::string removeDotFolders(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each jump of two lands on the separator behind the dot, which may start another dot folder:
    // "a/././b" becomes "a/b" in one pass.
    out += text[i];
    while (isSeparator(text[i]) && i + 2 < text.size() && text[i + 1] == '.' && isSeparator(text[i + 2])) i += 2;
  }
  return out;
}

}  // namespace

SequenceName::SequenceName(const std::string& directory, const std::string& prefix, int digits,
                           const std::string& postfix) {
  setParts(directory, prefix, digits, postfix);
}

void SequenceName::setParts(const std::string& newDirectory, const std::string& newPrefix, int newDigits,
                            const std::string& newPostfix) {
  directory = newDirectory;
  prefix = newPrefix;
  postfix = newPostfix;
  digits = newDigits;
  std::string number;
  if (digits > 0) {
    number = "%0" + std::to_string(digits) + "d";
  } else if (digits < 0) {
    number = "%d";
  }
  m_SequenceName = escapePercent(directory) + "/" + escapePercent(prefix) + number + escapePercent(postfix);
  // Counted on the escaped directory because the offset indexes the pattern, where each percent
  // sign takes two characters.
  baseNameOffset = static_cast<int>(escapePercent(directory).size()) + 1;
  directoryPart = directory + "/";
  status = true;
}

ErrorValue SequenceName::setName(const std::string& text, int options) {
  m_SequenceName = (options & kNormaliseDrivePath) && isDriveRelative(text) ? removeDotFolders(text) : text;
  return parse(options);
}

ErrorValue SequenceName::fail(const ErrorValue& error) {
  directory.clear();
  prefix.clear();
  postfix.clear();
  digits = 0;
  baseNameOffset = 0;
  status = false;
  return error;
}

ErrorValue SequenceName::parse(int options) {
  directory.clear();
  prefix.clear();
  postfix.clear();
  directoryPart.clear();
  digits = baseNameOffset = 0;
  const std::string& name = m_SequenceName;
  const size_t percent = findSpecifier(name, 0);
  size_t d = std::string::npos;
  if (percent == std::string::npos) {
    if (!(options & kAllowNoNumber)) return fail(ErrorValue("missing format specifier in '%s'", name.c_str()));
  } else {
    d = name.find_first_not_of("0123456789", percent + 1);
    // Only digits may stand between '%' and 'd', and a second specifier is refused; a literal "%%"
    // after the first is fine.
    const bool valid = d != std::string::npos && name[d] == 'd' && findSpecifier(name, d + 1) == std::string::npos;
    if (!valid) return fail(ErrorValue("missing or invalid format specifier in '%s'", name.c_str()));
    // The length test runs before std::stoi, so the number stays within 9999. "%4d" and "%04d"
    // both give 4 digits, and "%0d" is refused.
    const std::string width = name.substr(percent + 1, d - percent - 1);
    if (width.empty()) {
      digits = 1;
    } else if (width.size() > 4 || std::stoi(width) == 0) {
      return fail(ErrorValue("format specifier in %s does not specify integer numbers", name.c_str()));
    } else {
      digits = std::stoi(width);
    }
  }
  // The search ends at the specifier, so a separator behind it stays in the postfix. In
  // "D:/out/img_%05d.dpx" the separator is at 6 and the specifier at 11, which gives the prefix
  // "img_".
  const size_t separator = name.find_last_of("/\\", percent);
  const size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
  directoryPart = unescapePercent(name.substr(0, fileStart));
  directory = separator == std::string::npos ? std::string() : unescapePercent(name.substr(0, separator));
  prefix = unescapePercent(name.substr(fileStart, percent == std::string::npos ? std::string::npos : percent - fileStart));
  postfix = d == std::string::npos ? std::string() : unescapePercent(name.substr(d + 1));
  baseNameOffset = static_cast<int>(fileStart);
  status = true;
  return ErrorValue();
}

void SequenceName::clear() {
  directory.clear();
  prefix.clear();
  postfix.clear();
  m_SequenceName.clear();
  directoryPart.clear();
  digits = baseNameOffset = 0;
  // An emptied name counts as valid, unlike one whose parse failed.
  status = true;
}

std::string SequenceName::getFrameName(int frame) const {
  if (frame < 0 && digits != 0) {
    logError("invalid (negative) frame number %d", frame);
    return std::string();
  }
  std::string number;
  if (digits != 0) {
    number = std::to_string(frame);
    // With 5 digits, frame 12 becomes 00012; a number that is already wider is kept whole, and
    // negative digits add no zeros.
    if (digits > static_cast<int>(number.size())) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
  }
  return directoryPart + prefix + number + postfix;
}
