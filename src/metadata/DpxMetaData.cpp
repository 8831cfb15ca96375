/*
 * Holds one set of film and video values with whole-record comparison and a partial reset.
 * Equality covers the extra flag and values too, so two records that differ only there are
 * unequal.
 */
#include "metadata/DpxMetaData.h"

// The timecode needs a constructor argument; the remaining members start from their in-class
// defaults before clear() runs.
DpxMetaData::DpxMetaData() : timecode(1) { clear(); }

// The extra flag and extra values are not parameters and keep their defaults, false and 0.
DpxMetaData::DpxMetaData(int transferType, const TimecodeValue& timecode, float frameRate, uint32_t timecodeBcd,
                         uint32_t userBits, const keycode& edgeCode, int keycodeType, int keycodeFormat,
                         int keycodeStatus, const std::string& projectName, const std::string& reelName,
                         const std::string& creatorName, int sequencePosition, int sequenceLength)
    : transferType(transferType),
      timecode(timecode),
      frameRate(frameRate),
      timecodeBcd(timecodeBcd),
      userBits(userBits),
      edgeCode(edgeCode),
      keycodeType(keycodeType),
      keycodeFormat(keycodeFormat),
      keycodeStatus(keycodeStatus),
      projectName(projectName),
      reelName(reelName),
      creatorName(creatorName),
      sequencePosition(sequencePosition),
      sequenceLength(sequenceLength) {}

bool DpxMetaData::operator==(const DpxMetaData& other) const {
  if (transferType != other.transferType || timecode != other.timecode || frameRate != other.frameRate ||
      timecodeBcd != other.timecodeBcd || userBits != other.userBits || edgeCode != other.edgeCode ||
      keycodeType != other.keycodeType || keycodeFormat != other.keycodeFormat ||
      keycodeStatus != other.keycodeStatus || projectName != other.projectName || reelName != other.reelName ||
      creatorName != other.creatorName || sequencePosition != other.sequencePosition ||
      sequenceLength != other.sequenceLength || extraFlag != other.extraFlag) {
    return false;
  }
  // Compared element by element, since == on built-in arrays would compare addresses.
  for (int i = 0; i < 4; ++i) {
    if (extraA[i] != other.extraA[i] || extraB[i] != other.extraB[i]) return false;
  }
  return true;
}

// Not a full reset: a reused record keeps its names, frame rate, BCD words, keycode numbers and
// sequence counts until they are assigned again.
void DpxMetaData::clear() {
  timecode.set(0, 0, 0, 0, 1);
  timecode.setValid(true);
  edgeCode.clear();
  transferType = 0;
  extraFlag = false;
  for (int i = 0; i < 4; ++i) extraA[i] = extraB[i] = 0.0;
}
