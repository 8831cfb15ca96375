#pragma once

#include <cstdint>
#include <string>

#include "metadata/TimecodeValue.h"
#include "metadata/keycode.h"

// The film and video values the DPX writer puts into the header it writes.
// The extra flag and extra values travel with the record but reach no header
// field.
class DpxMetaData {
 public:
  DpxMetaData();
  DpxMetaData(int transferType, const TimecodeValue& timecode, float frameRate, uint32_t timecodeBcd,
              uint32_t userBits, const keycode& edgeCode, int keycodeType, int keycodeFormat, int keycodeStatus,
              const std::string& projectName, const std::string& reelName, const std::string& creatorName,
              int sequencePosition, int sequenceLength);

  // Floating-point fields compare as floats: a NaN equals nothing, -0 equals +0.
  bool operator==(const DpxMetaData& other) const;
  bool operator!=(const DpxMetaData& other) const { return !(*this == other); }

  // Back to 00:00:00:00 at rate type 1 (valid), a cleared edge code, transfer
  // type 0 and no extra values; names, rates and counts stay.
  void clear();

  int transferType = 0;
  TimecodeValue timecode;
  float frameRate = 0.0f;
  uint32_t timecodeBcd = 0;
  uint32_t userBits = 0;
  keycode edgeCode;
  int keycodeType = 0;
  int keycodeFormat = 0;
  int keycodeStatus = 0;
  std::string projectName;
  std::string reelName;
  std::string creatorName;
  int sequencePosition = 0;
  int sequenceLength = 0;
  bool extraFlag = false;
  double extraA[4] = {};
  double extraB[4] = {};
};
