/*
 * Answers queries about one found image sequence and builds its display names. The getters for the
 * name parts and frames first ask isValid and give an empty string or 0 without a usable name.
 * Both name builders go through nameWith, which differs only in the text put before the
 * placeholders.
 */
#include "fileio/ImageBrowserOutput.h"

#include "base/ErrorValue.h"

bool ImageBrowserOutput::isValid() const { return name.getStatus() && !name.isEmpty(); }

std::string ImageBrowserOutput::getPrefix() const { return isValid() ? name.getPrefix() : std::string(); }

std::string ImageBrowserOutput::getPostfix() const { return isValid() ? name.getPostfix() : std::string(); }

std::string ImageBrowserOutput::getDirectory() const { return isValid() ? name.getDirectory() : std::string(); }

int ImageBrowserOutput::getDigits() const { return isValid() ? name.getDigits() : 0; }

int ImageBrowserOutput::getFirstFrame() const { return isValid() ? firstFrame : 0; }

int ImageBrowserOutput::getLastFrame() const { return isValid() ? lastFrame : 0; }

std::string ImageBrowserOutput::nameWith(const std::string& numbers, const std::string& placeholder) const {
  if (!isValid()) return std::string();
  // Directory "/shots", prefix "a.", four digits, postfix ".dpx" and placeholder "#" give
  // "/shots/a.####.dpx"; with frames 1 to 20 as numbers it becomes "/shots/a.1-20####.dpx".
  std::string text = name.getDirectory() + "/" + name.getPrefix() + numbers;
  for (int i = 0; i < name.getDigits(); ++i) text += placeholder;
  return text + name.getPostfix();
}

std::string ImageBrowserOutput::getNameWithPlaceholders(const std::string& placeholder) const {
  return nameWith(std::string(), placeholder);
}

std::string ImageBrowserOutput::getNameWithRange(const std::string& placeholder) const {
  return nameWith(std::to_string(firstFrame) + "-" + std::to_string(lastFrame), placeholder);
}

void ImageBrowserOutput::clear() {
  firstFrame = lastFrame = 0;
  name.clear();
}

ErrorValue ImageBrowserOutput::setSequenceName(const std::string& text, int options) {
  if (text.empty()) {
    // Only the name goes; the frame numbers keep their values, though the getters give 0 while the
    // name is empty.
    name.clear();
    return ErrorValue("Empty sequence name");
  }
  return name.setName(text, options);
}
