#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "metadata/MetaDataEntry.h"

namespace KovaRawMeta {

struct KovaFileHeaderV3;

// The settings a raw frame was developed with: the look in force or not,
// target and look colour spaces, exposure, white balance, the look's name,
// type and data, noise reduction and a free list of named settings. The DPX
// writer writes them into the frame's raw header and its user data.
class RawConverterSettings {
 public:
  static constexpr int kVideoParametersSize = 84;
  static constexpr int kLookParametersSize = 112;
  static constexpr int kLookNameSize = 32;

  RawConverterSettings();
  virtual ~RawConverterSettings();
  RawConverterSettings(const RawConverterSettings&) = default;
  RawConverterSettings& operator=(const RawConverterSettings&) = default;

  void enableLook() { lookEnabled = true; }
  void disableLook() { lookEnabled = false; }
  void setExposureIndex(int32_t v) { exposureIndex = v; }
  void setTargetColorSpace(int32_t v) { targetColorSpace = v; }
  void setLookColorSpace(int32_t v) { lookColorSpace = v; }
  void setSharpness(int32_t v) { sharpness = v; }
  void setLookType(int32_t v) { lookType = v; }
  void setCdlMode(int32_t v) { cdlMode = v; }
  void setLookLutChecksum(int32_t v) { lookLutChecksum = v; }
  void setCameraTypeId(int32_t v) { cameraTypeId = v; }
  void setNoiseReductionMode(int32_t v) { noiseReductionMode = v; }
  void setActiveImageMode(int32_t v) { activeImageMode = v; }
  void setWhiteBalance(double v) { whiteBalance = v; }
  void setColorProcessingVersion(double v) { colorProcessingVersion = v; }
  void setWhiteBalanceCc(double v) { whiteBalanceCc = v; }
  void setLensSqueeze(double v) { lensSqueeze = v; }
  void setCdlSaturation(double v) { cdlSaturation = v; }
  void setNoiseReductionStrength(double v) { noiseReductionStrength = v; }
  void setLookConversionEnabled(bool v) { lookApplied = v; }
  void setMonochromeLookLut(bool v) { monochromeLookLut = v; }
  void setNdFilterType(uint16_t v) { ndFilterType = v; }
  void setReaderFlip(uint16_t v) { readerFlip = v; }
  void setPrinterLights(double r, double g, double b) { printerLights = {r, g, b}; }
  void setCdlSlope(double r, double g, double b) { cdlSlope = {r, g, b}; }
  void setCdlOffset(double r, double g, double b) { cdlOffset = {r, g, b}; }
  void setCdlPower(double r, double g, double b) { cdlPower = {r, g, b}; }
  void setWbFactors(double r, double g, double b) { wbFactors = {r, g, b}; }
  // Null zeroes the name; a longer text is cut to 32 bytes (no terminator then).
  void setLookName(const char* name);
  void setLutName(const char* name) { lutName = name; }
  void setLookNote(const char* note) { lookNote = note; }
  // Empties the values; copies count values when values is not null.
  void setLookParameterValues(const uint16_t* values, uint32_t count);
  void setLut3dValues(const uint16_t* values, uint32_t count);
  void setVideoParameters(const uint8_t* block);
  void setLookParameters(const uint8_t* block);
  void setLookFileData(const std::vector<uint8_t>& data) { lookFileDataBytes = data; }
  void addSetting(const MetaDataEntry& entry) { settings.push_back(entry); }

  bool isLookEnabled() const { return lookEnabled; }
  int32_t getTargetColorSpace() const { return targetColorSpace; }
  int32_t getLookColorSpace() const { return lookColorSpace; }
  bool isLookConversionEnabled() const { return lookApplied; }
  int32_t getLookType() const { return lookType; }
  const std::vector<uint16_t>& lut3dValues() const { return lut3d; }
  const char* getLutName() const { return lutName.c_str(); }
  const char* getLookNote() const { return lookNote.c_str(); }
  const uint8_t* videoParameters() const { return videoParameterBlock.data(); }
  void getLookParameters(uint8_t* block) const;
  const std::vector<uint16_t>& lookParameterValues() const { return parameterValues; }
  const std::vector<uint8_t>& lookFileData() const { return lookFileDataBytes; }
  const std::vector<MetaDataEntry>& settingsList() const { return settings; }
  int32_t getExposureIndex() const { return exposureIndex; }
  double getWhiteBalance() const { return whiteBalance; }
  uint16_t getNdFilterType() const { return ndFilterType; }
  bool isMonochromeLookLut() const { return monochromeLookLut; }
  const char* getLookName() const { return lookName.data(); }
  void getCdlSlope(double& r, double& g, double& b) const { r = cdlSlope[0], g = cdlSlope[1], b = cdlSlope[2]; }
  void getCdlOffset(double& r, double& g, double& b) const { r = cdlOffset[0], g = cdlOffset[1], b = cdlOffset[2]; }
  void getCdlPower(double& r, double& g, double& b) const { r = cdlPower[0], g = cdlPower[1], b = cdlPower[2]; }
  void getCdlSaturation(double& s) const { s = cdlSaturation; }
  int32_t getLookLutChecksum() const { return lookLutChecksum; }
  int32_t getCameraTypeId() const { return cameraTypeId; }
  int32_t getNoiseReductionMode() const { return noiseReductionMode; }
  double getNoiseReductionStrength() const { return noiseReductionStrength; }

  // Writes the settings into the header's fields; the image orientation is
  // left alone with keepImageOrientation.
  void applyToFileHeader(KovaFileHeaderV3& header, bool keepImageOrientation) const;
  // The text form of every setting, one after the other.
  std::string settingsText() const;
  // "name=value" and a zero byte per setting, then one more zero byte.
  std::string rendererText() const;

 private:
  bool lookEnabled = false;
  int32_t exposureIndex = 0;
  int32_t targetColorSpace = 0;
  int32_t lookColorSpace = 0;
  double whiteBalance = 0;
  double colorProcessingVersion = 0;
  double whiteBalanceCc = 0;
  int32_t sharpness = 0;
  double lensSqueeze = 1.0;
  std::array<char, kLookNameSize> lookName{};
  bool lookApplied = false;
  bool monochromeLookLut = false;
  int32_t lookType = 1;
  std::array<double, 3> printerLights{};
  std::array<double, 3> cdlSlope{};
  std::array<double, 3> cdlOffset{};
  std::array<double, 3> cdlPower{};
  double cdlSaturation = 0;
  std::array<double, 3> wbFactors{};
  uint16_t ndFilterType = 0;
  uint16_t readerFlip = 0;
  int32_t cdlMode = 0;
  std::vector<uint16_t> parameterValues;
  std::vector<uint16_t> lut3d;
  std::string lutName;
  std::string lookNote;
  std::array<uint8_t, kVideoParametersSize> videoParameterBlock{};
  std::array<uint8_t, kLookParametersSize> lookParameterBlock{};
  int32_t lookLutChecksum = 0;
  int32_t cameraTypeId = 2;
  int32_t noiseReductionMode = 0;
  double noiseReductionStrength = 0;
  std::vector<uint8_t> lookFileDataBytes;
  int32_t activeImageMode = 0;
  std::vector<MetaDataEntry> settings;
};

// The header's "Target Color Space" word for a settings colour-space code.
uint32_t headerTargetColorSpace(int32_t code);

}  // namespace KovaRawMeta
