/*
 * Keeps one image's names, timecode, frame rate, edge code and sequence place together as a value
 * object. The inline setters store their argument unchanged: they check no range and update no
 * other field, so related fields must be set one by one. The getters return copies, or fill the
 * caller's strings, so a caller can't change the object through a result. A new field needs a
 * default at its declaration and a place in reset(), in the assignment and in the comparison.
 */
#pragma once

#include <cstdint>
#include <string>

#include "metadata/TimecodeValue.h"
#include "metadata/keycode.h"

// The film and video information of one image as DPX files carry it. The
// timecode value and the BCD timecode word are independent fields.
class ImageMetaData {
 public:
  ImageMetaData();
  ImageMetaData(const std::string& leading1, const std::string& leading2, const std::string& leading3,
                const std::string& leading4);
  // The three trailing integers are type, format and status in that order, and the two words
  // before the edge code are timecode then user bits. They share their types, so swapped arguments
  // compile without complaint.
  ImageMetaData(const std::string& fileName, const std::string& projectName, const std::string& reelName,
                const std::string& sceneName, const std::string& takeName, const std::string& jobName,
                const std::string& creatorName, const TimecodeValue& timecode, float frameRate,
                uint32_t timecodeBcd, uint32_t userBits, const keycode& edgeCode, int keycodeType,
                int keycodeFormat, int keycodeStatus);
  // Copies member by member, so a new field is picked up here without further work.
  ImageMetaData(const ImageMetaData& other) = default;
  // Unlike the copy constructor this one is written by hand, so a new field is carried over only
  // if its body does so.
  ImageMetaData& operator=(const ImageMetaData& other);
  // Virtual, so an object of a derived class can be deleted through a pointer to this class. With
  // the copy operations declared as well, there are no implicit moves: a temporary is copied.
  virtual ~ImageMetaData();

  // Every field but the leading texts back to its default.
  void reset();
  // The size in bytes of the user-data area the DPX writers reserve.
  static int userDataSize() { return 0x40000; }

  bool operator==(const ImageMetaData& other) const;
  bool operator!=(const ImageMetaData& other) const { return !(*this == other); }

  // Hands out all four texts at once through the caller's strings. There is no setter for them;
  // they come in through construction or assignment.
  void getLeadingTexts(std::string& t1, std::string& t2, std::string& t3, std::string& t4) const;
  void setProjectName(const std::string& v) { m_projectName = v; }
  std::string getProjectName() const { return m_projectName; }
  void setReelName(const std::string& v) { m_reelName = v; }
  std::string getReelName() const { return m_reelName; }
  void setSceneName(const std::string& v) { m_sceneName = v; }
  std::string getSceneName() const { return m_sceneName; }
  void setTakeName(const std::string& v) { m_takeName = v; }
  std::string getTakeName() const { return m_takeName; }
  void setJobName(const std::string& v) { m_jobName = v; }
  std::string getJobName() const { return m_jobName; }
  void setCreatorName(const std::string& v) { m_creatorName = v; }
  std::string getCreatorName() const { return m_creatorName; }
  void setFileName(const std::string& v) { m_fileName = v; }
  std::string getFileName() const { return m_fileName; }
  void setOutfileName(const std::string& v) { m_outfileName = v; }
  std::string getOutfileName() const { return m_outfileName; }
  void setErrorInfo(const std::string& v) { m_errorInfo = v; }
  std::string getErrorInfo() const { return m_errorInfo; }
  void setTimecode(const TimecodeValue& v) { m_timecode = v; }
  TimecodeValue getTimecode() const { return m_timecode; }
  void setFrameRate(float v) { m_frameRate = v; }
  float getFrameRate() const { return m_frameRate; }
  void setTimecodeBcd(uint32_t v) { m_timecodeBcd = v; }
  uint32_t getTimecodeBcd() const { return m_timecodeBcd; }
  void setUserBits(uint32_t v) { m_userBits = v; }
  uint32_t getUserBits() const { return m_userBits; }
  // Takes no format, which has its own setter, setKeycodeFormat().
  void setKeycode(const keycode& edgeCode, int type, int status);
  keycode getKeycode() const { return m_keycode; }
  int getKeycodeType() const { return m_keycodeType; }
  int getKeycodeStatus() const { return m_keycodeStatus; }
  void setKeycodeFormat(int v) { m_keycodeFormat = v; }
  int getKeycodeFormat() const { return m_keycodeFormat; }
  void setSequence(int position, int length);
  int getSequencePosition() const { return m_sequencePosition; }
  int getSequenceLength() const { return m_sequenceLength; }
  void setExtraFlag(bool v) { m_extraFlag = v; }
  bool getExtraFlag() const { return m_extraFlag; }
  void setExtraFactors(double a, double b);
  double getExtraFactorA() const { return m_extraFactorA; }
  double getExtraFactorB() const { return m_extraFactorB; }

  // One "Label = value" line per field.
  std::string toDumpText() const;

 private:
  std::string m_leading[4];
  std::string m_projectName;
  std::string m_reelName;
  std::string m_sceneName;
  std::string m_takeName;
  std::string m_jobName;
  std::string m_creatorName;
  std::string m_fileName;
  std::string m_outfileName;
  std::string m_errorInfo;
  TimecodeValue m_timecode;
  float m_frameRate = 0.0f;
  uint32_t m_timecodeBcd = 0;
  uint32_t m_userBits = 0;
  keycode m_keycode;
  // Starts at 255 while format and status start at 0, so a zero type is not the unset state.
  int m_keycodeType = 255;
  int m_keycodeFormat = 0;
  int m_keycodeStatus = 0;
  int m_sequencePosition = 0;
  int m_sequenceLength = 0;
  bool m_extraFlag = false;
  // Both factors start at 1.0, unlike the other numbers, so clearing them to 0 is not the same as
  // resetting them.
  double m_extraFactorA = 1.0;
  double m_extraFactorB = 1.0;
};
