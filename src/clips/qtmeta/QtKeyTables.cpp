/*
 * Fills metadata groups from the key texts of a QuickTime clip and, with extended metadata,
 * records on the entries which key they belong to. The clip's data comes from the shared source
 * and the results go into the group passed in. Values are set first, by setFromKey where a key
 * text needs no more than reshaping, and the attach calls then add the "QTKEY" attributes from
 * fixed lists, without checking whether the clip holds those keys. Exposure time, scan type and
 * the image entries need more than one text or a default, so they are built by hand.
 */
#include "clips/qtmeta/QtKeyTables.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>
#include <iomanip>
#include <sstream>
#include <vector>

#include "clips/qtmeta/CameraModelText.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace {

constexpr const char* kProjectFps = "com.kova.camera.ProjectFps";
// This key and the four below are both looked up and attached; one constant for both uses keeps
// the attribute true to the text that was read.
constexpr const char* kSensorFps = "com.kova.camera.SensorFps";
constexpr const char* kShutterAngle = "com.kova.camera.ShutterAngle";
constexpr const char* kUserDate = "com.kova.camera.UserDate";
constexpr const char* kUserTime = "com.kova.camera.UserTime";
constexpr const char* kPhotoSites = "com.kova.camera.sensor.PhotoSites";

std::string unchanged(const std::string& text) { return text; }
// The text has to bring its own sign: "+01:00" becomes "UTC+01:00".
std::string utcOffset(const std::string& text) { return "UTC" + text; }

// YYYYMMDD as YYYY/MM/DD; other texts as they are.
std::string dateText(const std::string& text) {
  // The length is the one test, so the characters need not be digits; "20240315" becomes
  // "2024/03/15".
  if (text.size() != 8) return text;
  return text.substr(0, 4) + "/" + text.substr(4, 2) + "/" + text.substr(6, 2);
}

// 09h41m07s as 09:41:07; texts with fewer than three parts as they are.
std::string timeText(const std::string& text) {
  std::vector<std::string> parts;
  // Compression merges neighbouring separators into one, so they yield no empty part between them.
  // The closing "s" still leaves an empty fourth part, which is why the test below asks for at
  // least three parts and not exactly three.
  boost::algorithm::split(parts, text, boost::algorithm::is_any_of("h,H,m,M,s,S"),
                          boost::algorithm::token_compress_on);
  if (parts.size() < 3) return text;
  return parts[0] + ":" + parts[1] + ":" + parts[2];
}

// Reads the leading number: "0" gives "No", "1" or any other count "Yes", and an empty or
// non-numeric text "N/A".
std::string mirrorShutterText(const std::string& text) {
  std::istringstream in(text);
  unsigned int running = 0;
  if (!(in >> running)) return "N/A";
  return running != 0 ? "Yes" : "No";
}

}  // namespace

// The source is kept by reference, so it must outlive this object.
QtKeyTables::QtKeyTables(const QtHeaderSource& source) : source(source) {}

// Adds at the end without looking for an entry of the same name, so a second call with the same
// entry gives a duplicate.
void QtKeyTables::appendEntry(const MetaDataEntry& entry, MetaDataGroup& group) { group.entries.push_back(entry); }

// All attach steps end here, so the test for extended metadata is made in one place and callers
// need not repeat it.
void QtKeyTables::attach(MetaDataGroup& group, const std::string& entry, const std::string& key) const {
  if (source.extendedMetadata) group.addEntryAttribute(entry, "QTKEY", key);
}

void QtKeyTables::attach(MetaDataGroup& group, std::initializer_list<Attachment> steps) const {
  for (const Attachment& step : steps) attach(group, step.entry, step.key);
}

// A key the clip lacks leaves the entry with the value it had. The shape is a plain function
// pointer, so a lambda passed here must not capture anything.
void QtKeyTables::setFromKey(MetaDataGroup& group, const char* entry, const char* key,
                             std::string (*shape)(const std::string&)) const {
  if (const std::string* text = source.find(key)) group.setEntryValue(entry, shape(*text));
}

// Four entries take their text from the keys; the other rows that attachClipKeys names keep their
// values and gain the attribute alone.
void QtKeyTables::addClipKeys(MetaDataGroup& group) const {
  setFromKey(group, "Location", "com.kova.camera.ProductionInfoLocation", unchanged);
  setFromKey(group, "Operator", "com.kova.camera.ProductionInfoOperator", unchanged);
  setFromKey(group, "User Info 1", "com.kova.camera.ProductionInfoUser1", unchanged);
  setFromKey(group, "User Info 2", "com.kova.camera.ProductionInfoUser2", unchanged);
  attachClipKeys(group);
}

void QtKeyTables::attachClipKeys(MetaDataGroup& group) const {
  attach(group, {{"Reel", "com.kova.camera.ReelName"},
                 {"Scene", "com.kova.camera.SceneName"},
                 {"Take", "com.kova.camera.TakeName"},
                 {"Production", "com.kova.camera.ProductionInfoProduction"},
                 {"Director", "com.kova.camera.ProductionInfoDirector"},
                 {"Production Company", "com.kova.camera.ProductionInfoCompany"},
                 {"Cinematographer", "com.kova.camera.ProductionInfoCinematographer"},
                 {"Location", "com.kova.camera.ProductionInfoLocation"},
                 {"Operator", "com.kova.camera.ProductionInfoOperator"},
                 {"User Info 1", "com.kova.camera.ProductionInfoUser1"},
                 {"User Info 2", "com.kova.camera.ProductionInfoUser2"},
                 {"Camera Clip Name", "com.kova.camera.CameraClipName"}});
}

// Call this once per group: addExposureAndScan appends a letter to "Project FPS", and a second run
// would append another.
void QtKeyTables::addCameraDeviceKeys(MetaDataGroup& group) const {
  setCameraDeviceTexts(group);
  // The same key backs two entries: the family is derived from the model text here, while "Camera
  // Model" just gets the attribute.
  setFromKey(group, "Camera Family", "com.kova.camera.CameraModel", cameraFamilyFromModel);
  // The creation date is taken from the user date key, which also fills "User Date"; the creation
  // time below shares the user time key in the same way.
  setFromKey(group, "System Image Creation Date", kUserDate, dateText);
  if (source.korinOrVestaTiko) setFromKey(group, "System Image Creation Time", kUserTime, timeText);
  if (source.korinOrVestaTiko) addExposureAndScan(group);
  attachCameraDeviceKeys(group);
  // These rows stay out of attachCameraDeviceKeys, which MXF clips share, and so apply to
  // QuickTime clips alone.
  attach(group, {{"Operator", "com.kova.camera.ProductionInfoOperator"},
                 {"User Info 1", "com.kova.camera.ProductionInfoUser1"},
                 {"User Info 2", "com.kova.camera.ProductionInfoUser2"},
                 {"Camera Clip Name", "com.kova.camera.CameraClipName"}});
}

void QtKeyTables::setCameraDeviceTexts(MetaDataGroup& group) const {
  setFromKey(group, "Storage Media Serial Number", "com.kova.camera.SxsSerialNumber", unchanged);
  // The name is read from the version key; "Camera SUP Version" is not set here, though it is
  // later attached to the same key.
  setFromKey(group, "Camera SUP Name", "com.kova.camera.SupVersion", unchanged);
  setFromKey(group, "UUID", "com.apple.finalcutstudio.media.uuid", unchanged);
  setFromKey(group, "System Image Timezone Offset", "com.kova.camera.TimeZone", utcOffset);
  setFromKey(group, "System Image Timezone DST", "com.kova.camera.Dst", unchanged);
  setFromKey(group, "User Date", kUserDate, dateText);
  setFromKey(group, "User Time", kUserTime, timeText);
  setFromKey(group, "Mirror Shutter Running", "com.kova.camera.MirrorShutterRunning", mirrorShutterText);
}

// Several entries may name one key, as the pairs for SupVersion, CameraModel, UserDate and
// UserTime do, so a key cannot be used to find its entry.
void QtKeyTables::attachCameraDeviceKeys(MetaDataGroup& group) const {
  attach(group, {{"Camera ID", "com.kova.camera.CameraId"},
                 {"Camera Index", "com.kova.camera.CameraIndex"},
                 {"Camera Serial Number", "com.kova.camera.CameraSerialNumber"},
                 {"Camera SUP Version", "com.kova.camera.SupVersion"},
                 {"Camera SUP Name", "com.kova.camera.SupVersion"},
                 {"Project FPS", kProjectFps},
                 {"Sensor FPS", kSensorFps},
                 {"Shutter Angle", kShutterAngle},
                 {"Storage Media Serial Number", "com.kova.camera.SxsSerialNumber"},
                 {"UUID", "com.apple.finalcutstudio.media.uuid"},
                 {"Camera Family", "com.kova.camera.CameraModel"},
                 {"Camera Model", "com.kova.camera.CameraModel"},
                 {"User Date", kUserDate},
                 {"User Time", kUserTime},
                 {"System Image Timezone Offset", "com.kova.camera.TimeZone"},
                 {"System Image Timezone DST", "com.kova.camera.Dst"},
                 {"System Image Creation Date", kUserDate},
                 {"System Image Creation Time", kUserTime},
                 {"Camera Product", "com.kova.camera.Product"},
                 {"Camera SubProduct", "com.kova.camera.SubProduct"},
                 {"Mirror Shutter Running", "com.kova.camera.MirrorShutterRunning"}});
}

// The exposure time from sensor rate and shutter angle, then the scan type
// after the project rate; a rate or angle that is not a number ends both.
void QtKeyTables::addExposureAndScan(MetaDataGroup& group) const {
  try {
    const std::string* sensorFps = source.find(kSensorFps);
    const std::string* shutterAngle = source.find(kShutterAngle);
    // When either text is absent the exposure time keeps its value, and the scan type is still
    // handled.
    if (sensorFps && shutterAngle) {
      const float fps = boost::lexical_cast<float>(*sensorFps);
      const float angle = boost::lexical_cast<float>(*shutterAngle);
      // The angle is in tenths of a degree and the rate in thousandths of a frame per second. With
      // 1800 and 24000 that is 180 / 360 = 0.5 of a frame at 24 fps, 0.0208333 s, shown as "20.833
      // ms".
      const float seconds = angle / 10.0f / 360.0f / (fps / 1000.0f);
      // This is a copy; the group sees the new unit and value once replaceEntry writes it back.
      MetaDataEntry exposure = group.getEntry("Exposure Time");
      exposure.unit = "ms";
      std::ostringstream text;
      text << std::fixed << std::setprecision(3) << static_cast<double>(seconds) * 1000.0 << " " << exposure.unit;
      exposure.value = text.str();
      group.replaceEntry("Exposure Time", exposure);
    }
    if (source.fieldInfo) {
      // The first byte decides the scan type: 1 appends "p" and 2 appends "i", so "25.000" becomes
      // "25.000p" or "25.000i". Other values leave the rate as it is.
      const unsigned char fields = (*source.fieldInfo)[0];
      if (fields == 1 || fields == 2) {
        MetaDataEntry projectFps = group.getEntry("Project FPS");
        projectFps.value += fields == 1 ? "p" : "i";
        group.replaceEntry("Project FPS", projectFps);
      }
    }
  } catch (const boost::bad_lexical_cast&) {
    // Without an owner the failure goes unreported; the entries not yet written back keep their
    // former values.
    if (source.owner) source.owner->reportMessage(4, "Failed to compute exposure time.");
  }
}

void QtKeyTables::addImageDataKeys(MetaDataGroup& group) const {
  if (source.imageDimensions) {
    // Both pairs must have the same type, or the type of the braced list cannot be deduced.
    for (const auto& [name, size] : {std::make_pair("Image Width", source.imageDimensions->first),
                                     std::make_pair("Image Height", source.imageDimensions->second)}) {
      MetaDataEntry entry = group.getEntry(name);
      entry.value = std::to_string(size);
      group.replaceEntry(name, entry);
    }
  }
  // This entry is appended for every clip, with "--" standing when the key is absent.
  MetaDataEntry photoSites("PhotoSites", "--", "", "", {});
  // Cuts the text at its first NUL; without one, find gives npos and substr keeps the whole text.
  if (const std::string* text = source.find(kPhotoSites)) photoSites.value = text->substr(0, text->find('\0'));
  // Appending comes before attaching, so that the entry is there to take the attribute.
  appendEntry(photoSites, group);
  attach(group, "PhotoSites", kPhotoSites);
  // Unlike "PhotoSites", this row is left out when the clip has no compressor name, and it gets no
  // "QTKEY".
  if (source.compressorName) appendEntry(MetaDataEntry("VideoCompressorName", *source.compressorName, "", "", {}), group);
}
