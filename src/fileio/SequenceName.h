#pragma once

#include <string>

class ErrorValue;

// A frame series as a printf pattern: directory, prefix, frame number and
// postfix, e.g. "D:/out/img_%05d.dpx". Digits: positive, the zero-padded width;
// 1 for a plain "%d"; 0, no frame number; negative, no leading zeros.
class SequenceName {
 public:
  // Option bits of setName and parse.
  static constexpr int kAllowNoNumber = 1;
  static constexpr int kNormaliseDrivePath = 2;

  SequenceName() = default;
  SequenceName(const std::string& directory, const std::string& prefix, int digits, const std::string& postfix);

  // A '%' in any part is kept as a literal character of the file names; the
  // pattern holds it as "%%".
  void setParts(const std::string& directory, const std::string& prefix, int digits, const std::string& postfix);
  ErrorValue setName(const std::string& text, int options);
  ErrorValue parse(int options);
  void clear();

  bool getStatus() const { return status; }
  const std::string& getDirectory() const { return directory; }
  const std::string& getPrefix() const { return prefix; }
  const std::string& getPostfix() const { return postfix; }
  int getDigits() const { return digits; }
  const std::string& getPattern() const { return m_SequenceName; }
  int getBaseNameOffset() const { return baseNameOffset; }
  std::string getBaseName() const { return m_SequenceName.substr(static_cast<size_t>(baseNameOffset)); }
  bool isEmpty() const { return m_SequenceName.empty() && digits <= 0; }
  // The file name of a frame; "" for a negative frame of a numbered series.
  std::string getFrameName(int frame) const;

 private:
  ErrorValue fail(const ErrorValue& error);

  std::string directory;
  std::string prefix;
  std::string postfix;
  int digits = 0;
  std::string m_SequenceName;
  // The directory with its separator, as frame names begin.
  std::string directoryPart;
  int baseNameOffset = 0;
  bool status = true;
};
