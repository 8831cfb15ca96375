#pragma once

#include <string>

// One numbered image sequence (or single file) as the browsers and the
// metadata extractor see it.
class ImageSequenceInfoInterface {
 public:
  virtual ~ImageSequenceInfoInterface() = default;
  virtual bool isValid() const = 0;
  virtual std::string getPrefix() const = 0;
  virtual std::string getPostfix() const = 0;
  virtual std::string getDirectory() const = 0;
  // directory/prefix, the placeholder once per digit, postfix.
  virtual std::string getNameWithPlaceholders(const std::string& placeholder) const = 0;
  // directory/prefix first-last, the placeholder once per digit, postfix: a
  // sequence name that getSequenceLength and getSequenceFileName read.
  virtual std::string getNameWithRange(const std::string& placeholder) const = 0;
  virtual int getDigits() const = 0;
  virtual int getFirstFrame() const = 0;
  virtual void setFirstFrame(int frame) = 0;
  virtual int getLastFrame() const = 0;
  virtual void setLastFrame(int frame) = 0;
  virtual int getMarker() const = 0;
  virtual void setMarker(int marker) = 0;
};
