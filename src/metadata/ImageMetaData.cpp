/*
 * Holds the names, timecode, keycode and sequence data of an image as a plain value that can be
 * copied, compared, reset and dumped as text. Two constructors get their defaults from reset(),
 * while the long one fills its fields from arguments alone. Copying, comparison, reset and dump
 * each list the fields by hand, so a new field has to be added to each of them that should know
 * it. The setters store what they get without checking it.
 */
#include "metadata/ImageMetaData.h"

#include "base/StringFunctions.h"

ImageMetaData::ImageMetaData() { reset(); }

ImageMetaData::ImageMetaData(const std::string& leading1, const std::string& leading2, const std::string& leading3,
                             const std::string& leading4)
    : m_leading{leading1, leading2, leading3, leading4} {
  // Runs after the leading texts are stored and keeps them, because reset() does not touch
  // m_leading.
  reset();
}

// Does not call reset(), so the fields missing from this list, such as the outfile name, the
// sequence and the extra factors, start as their declarations leave them.
ImageMetaData::ImageMetaData(const std::string& fileName, const std::string& projectName,
                             const std::string& reelName, const std::string& sceneName, const std::string& takeName,
                             const std::string& jobName, const std::string& creatorName,
                             const TimecodeValue& timecode, float frameRate, uint32_t timecodeBcd, uint32_t userBits,
                             const keycode& edgeCode, int keycodeType, int keycodeFormat, int keycodeStatus)
    : m_projectName(projectName),
      m_reelName(reelName),
      m_sceneName(sceneName),
      m_takeName(takeName),
      m_jobName(jobName),
      m_creatorName(creatorName),
      m_fileName(fileName),
      m_timecode(timecode),
      m_frameRate(frameRate),
      m_timecodeBcd(timecodeBcd),
      m_userBits(userBits),
      m_keycode(edgeCode),
      m_keycodeType(keycodeType),
      m_keycodeFormat(keycodeFormat),
      m_keycodeStatus(keycodeStatus) {}

// Copies field by field; a member left out here would silently keep its old value after an
// assignment.
ImageMetaData& ImageMetaData::operator=(const ImageMetaData& other) {
  if (this == &other) return *this;
  for (int i = 0; i < 4; ++i) m_leading[i] = other.m_leading[i];
  m_projectName = other.m_projectName;
  m_reelName = other.m_reelName;
  m_sceneName = other.m_sceneName;
  m_takeName = other.m_takeName;
  m_jobName = other.m_jobName;
  m_creatorName = other.m_creatorName;
  m_fileName = other.m_fileName;
  m_outfileName = other.m_outfileName;
  m_errorInfo = other.m_errorInfo;
  m_timecode = other.m_timecode;
  m_frameRate = other.m_frameRate;
  m_timecodeBcd = other.m_timecodeBcd;
  m_userBits = other.m_userBits;
  m_keycode = other.m_keycode;
  m_keycodeType = other.m_keycodeType;
  m_keycodeFormat = other.m_keycodeFormat;
  m_keycodeStatus = other.m_keycodeStatus;
  m_sequencePosition = other.m_sequencePosition;
  m_sequenceLength = other.m_sequenceLength;
  m_extraFlag = other.m_extraFlag;
  m_extraFactorA = other.m_extraFactorA;
  m_extraFactorB = other.m_extraFactorB;
  return *this;
}

ImageMetaData::~ImageMetaData() = default;

// Restores the defaults of everything but the four leading texts, so a reused object keeps those.
// The string list holds pointers so that one loop can clear the members themselves.
void ImageMetaData::reset() {
  for (std::string* text : {&m_projectName, &m_reelName, &m_sceneName, &m_takeName, &m_jobName, &m_creatorName,
                            &m_fileName, &m_outfileName, &m_errorInfo})
    text->clear();
  m_timecode = TimecodeValue(0, 0, 0, 0, 0);
  // Marks the zero timecode as valid, so it stands for a real time of zero.
  m_timecode.setValid(true);
  m_frameRate = 0.0f;
  m_timecodeBcd = 0;
  m_userBits = 0;
  m_keycode.clear();
  // The type starts at 255, while format and status start at 0.
  m_keycodeType = 255;
  m_keycodeFormat = m_keycodeStatus = 0;
  m_sequencePosition = m_sequenceLength = 0;
  m_extraFlag = false;
  // The factors start at 1.0, not at 0 like the other numbers.
  m_extraFactorA = m_extraFactorB = 1.0;
}

// Compares every field that operator= copies, the error text and the leading texts included.
// Floating-point fields must match exactly, and a NaN in one of them makes an object unequal even
// to itself.
bool ImageMetaData::operator==(const ImageMetaData& other) const {
  for (int i = 0; i < 4; ++i)
    if (m_leading[i] != other.m_leading[i]) return false;
  return m_projectName == other.m_projectName && m_reelName == other.m_reelName &&
         m_sceneName == other.m_sceneName && m_takeName == other.m_takeName && m_jobName == other.m_jobName &&
         m_creatorName == other.m_creatorName && m_fileName == other.m_fileName &&
         m_outfileName == other.m_outfileName && m_errorInfo == other.m_errorInfo &&
         m_timecode == other.m_timecode && m_frameRate == other.m_frameRate &&
         m_timecodeBcd == other.m_timecodeBcd && m_userBits == other.m_userBits && m_keycode == other.m_keycode &&
         m_keycodeType == other.m_keycodeType && m_keycodeFormat == other.m_keycodeFormat &&
         m_keycodeStatus == other.m_keycodeStatus && m_sequencePosition == other.m_sequencePosition &&
         m_sequenceLength == other.m_sequenceLength && m_extraFlag == other.m_extraFlag &&
         m_extraFactorA == other.m_extraFactorA && m_extraFactorB == other.m_extraFactorB;
}

void ImageMetaData::getLeadingTexts(std::string& t1, std::string& t2, std::string& t3, std::string& t4) const {
  t1 = m_leading[0];
  t2 = m_leading[1];
  t3 = m_leading[2];
  t4 = m_leading[3];
}

// Leaves m_keycodeFormat alone, so the format set by the long constructor or by reset() stays in
// force with the new keycode.
void ImageMetaData::setKeycode(const keycode& edgeCode, int type, int status) {
  m_keycode = edgeCode;
  m_keycodeType = type;
  m_keycodeStatus = status;
}

void ImageMetaData::setSequence(int position, int length) {
  m_sequencePosition = position;
  m_sequenceLength = length;
}

void ImageMetaData::setExtraFactors(double a, double b) {
  m_extraFactorA = a;
  m_extraFactorB = b;
}

// Writes one labelled line per field in a fixed order. The leading texts, the extra flag and the
// extra factors are left out, so two objects can give the same dump and still compare unequal.
std::string ImageMetaData::toDumpText() const {
  std::string text;
  // Appends to text by reference; value is a std::string, which is what makes joining it to the
  // plain label work.
  auto line = [&](const char* label, const std::string& value) { text += label + value + "\n"; };
  line("Project name = ", m_projectName);
  line("Reel name = ", m_reelName);
  line("Scene name = ", m_sceneName);
  line("Take name = ", m_takeName);
  line("Job name = ", m_jobName);
  line("Creator name = ", m_creatorName);
  line("File name = ", m_fileName);
  line("Outfile name = ", m_outfileName);
  line("Error info = ", m_errorInfo);
  line("Time Code = ", m_timecode.toString());
  line("Frame rate = ", formatString("%2.3f", m_frameRate));
  line("Time Code BCD = ", formatString("%u", m_timecodeBcd));
  line("User bits = ", formatString("%u", m_userBits));
  line("Keykode = ", m_keycode.toText());
  line("Keykode Type = ", formatString("%d", m_keycodeType));
  line("Keykode Format = ", formatString("%d", m_keycodeFormat));
  line("Keykode Status = ", formatString("%d", m_keycodeStatus));
  // Position and length share a line: 3 and 120 give "3/120", and after reset() it reads "0/0".
  line("Pos in sequence = ", formatString("%d/%d", m_sequencePosition, m_sequenceLength));
  return text;
}
