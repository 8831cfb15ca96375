/*
 * Holds one sequence as a parsed name plus frame bounds and a marker that callers set separately.
 * Setting the name does not touch the frames, and setting frames does not check them against each
 * other or the name. Validity hangs on the name alone, so frame values set earlier show up through
 * the getters once a valid name is there.
 */
#pragma once

#include <string>

#include "fileio/ImageSequenceInfoInterface.h"
#include "fileio/SequenceName.h"

class ErrorValue;

// A found sequence: its name parts and its first and last frame numbers.
class ImageBrowserOutput : public virtual ImageSequenceInfoInterface {
 public:
  ImageBrowserOutput() = default;
  ImageBrowserOutput(const ImageBrowserOutput&) = default;
  ImageBrowserOutput& operator=(const ImageBrowserOutput&) = default;

  bool isValid() const override;
  std::string getPrefix() const override;
  std::string getPostfix() const override;
  std::string getDirectory() const override;
  std::string getNameWithPlaceholders(const std::string& placeholder) const override;
  std::string getNameWithRange(const std::string& placeholder) const override;
  int getDigits() const override;
  int getFirstFrame() const override;
  void setFirstFrame(int frame) override { firstFrame = frame; }
  int getLastFrame() const override;
  void setLastFrame(int frame) override { lastFrame = frame; }
  int getMarker() const override { return marker; }
  void setMarker(int value) override { marker = value; }

  // Frames and name cleared; the marker stays.
  virtual void clear();
  // Takes the name as it is, even an invalid one; isValid then decides what the getters show.
  virtual void setSequenceName(const SequenceName& value) { name = value; }
  // An empty text clears the name.
  ErrorValue setSequenceName(const std::string& text, int options);
  virtual const SequenceName& getSequenceName() const { return name; }

 private:
  std::string nameWith(const std::string& numbers, const std::string& placeholder) const;

  SequenceName name;
  int firstFrame = 0;
  int lastFrame = 0;
  int marker = 0;
};
