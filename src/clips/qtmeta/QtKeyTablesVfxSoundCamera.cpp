/*
 * Sets stereo setup and sound values from key texts, decodes the binary audio configuration block
 * into rows per channel, and ties these and the camera's temperature and voltage entries to their
 * keys. addSoundKeys leads the sound part: addAudioConfiguration inserts its rows before "Sound
 * TC", the Bluetooth row is appended, and the keys are attached once the rows are in place. Clips
 * of other camera kinds get the sound roll key alone.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <cstdlib>

#include "clips/qtmeta/KeyBlock.h"
#include "clips/qtmeta/QtKeyTables.h"
#include "metadata/MetaDataGroup.h"

namespace {

constexpr const char* kAudioConfiguration = "com.kova.camera.audio.Configuration";
constexpr const char* kSoundTc = "Sound TC";
constexpr int kChannels = 5;
// Five records of 24 bytes after a four-byte head make a full block of 124 bytes.
constexpr int kChannelRecordSize = 24;

struct AudioInput {
  const char* input;
  const char* connector;
};
constexpr AudioInput kAudioInputs[] = {
    {"NONE", "NONE"},  {"MIC 1", "A"}, {"MIC 2", "A"}, {"LINE 1", "A"}, {"LINE 2", "A"},
    {"MIC", "B"},      {"LINE", "B"},  {"AES 1", "B"}, {"AES 2", "B"},  {"MIC", "C"},
    {"LINE", "C"},     {"AES 1", "C"}, {"AES 2", "C"}, {"Bluetooth ", "NONE"},
};
constexpr AudioInput kUnknownInput = {"Unknown", "Unknown"};
// Indexed by the stored level code, from 0 for "FIX" to 3 for "AUTO".
constexpr const char* kLevelModes[] = {"FIX", "MAN", "MAN+L", "AUTO"};
// The connector rows are not in this list and so get no "QTKEY".
constexpr const char* kChannelKeyedSuffixes[] = {" Input", " Level", " Gain", " Filter", " Mute"};

// Looks for words inside the text, in any case. "OFF" is tested first, so it wins over a role
// named in the same text: "Master off" gives "independent".
std::string masterSlaveText(const std::string& text) {
  std::string word = boost::algorithm::trim_copy(text);
  boost::algorithm::to_upper(word);
  if (boost::algorithm::contains(word, "OFF")) return "independent";
  if (boost::algorithm::contains(word, "MASTER")) return "master";
  if (boost::algorithm::contains(word, "SLAVE")) return "slave";
  return "unknown";
}

// "LEFT" becomes "left eye"; a text other than left or right is just put in lower case.
std::string eyeText(const std::string& text) {
  const std::string eye = boost::algorithm::to_lower_copy(text);
  return eye == "left" || eye == "right" ? eye + " eye" : eye;
}

// Channels count from 0 in the code and from 1 in names: channel 0 with " Gain" gives "Channel 1
// Gain".
std::string channelName(int channel, const char* suffix) { return "Channel " + std::to_string(channel + 1) + suffix; }

}  // namespace

void QtKeyTables::addVfxKeys(MetaDataGroup& group) const {
  setFromKey(group, "Master Slave Setup Info", "com.kova.camera.MasterSlave", masterSlaveText);
  setFromKey(group, "3D Eye Info", "com.kova.camera.EyeIndex", eyeText);
  attach(group, {{"Master Slave Setup Info", "com.kova.camera.MasterSlave"}, {"3D Eye Info", "com.kova.camera.EyeIndex"}});
}

void QtKeyTables::addSoundKeys(MetaDataGroup& group) const {
  if (source.korinOrVestaTiko) {
    addAudioConfiguration(group);
    std::string bluetooth = "--";
    if (const std::string* enabled = source.find("com.kova.camera.audio.BluetoothEnabled")) {
      // Text without a leading number reads as 0 and shows "OFF"; numbers other than 0 and 1 leave
      // "--".
      const int value = std::atoi(enabled->c_str());
      if (value == 1) bluetooth = "ON";
      if (value == 0) bluetooth = "OFF";
    }
    // Added for these cameras even when the key is absent, then with "--".
    appendEntry(MetaDataEntry("Bluetooth", bluetooth, "", "", {}), group);
  }
  attach(group, "Sound Roll", "com.kova.camera.SoundReel");
  if (!source.korinOrVestaTiko) return;
  attach(group, {{"Audio Version", kAudioConfiguration}, {"Audio Enabled", kAudioConfiguration}});
  // Names all five suffixes for all five channels, although addAudioConfiguration gives the last
  // channel an input row alone.
  for (int channel = 0; channel < kChannels; ++channel)
    for (const char* suffix : kChannelKeyedSuffixes) attach(group, channelName(channel, suffix), kAudioConfiguration);
}

// One row per field of the block before "Sound TC"; fields past the end of
// a short block are left out.
void QtKeyTables::addAudioConfiguration(MetaDataGroup& group) const {
  const std::string* bytes = source.find(kAudioConfiguration);
  if (!bytes) return;
  const KeyBlock block(*bytes);
  // Successive rows land before the same entry, so the order of the calls below is the order
  // shown.
  const auto insert = [&](const std::string& name, const std::string& value) {
    group.insertEntryBefore(kSoundTc, MetaDataEntry(name, value, "", "", {}));
  };
  if (const auto version = block.u16(0)) insert("Audio Version", std::to_string(*version));
  if (const auto enabled = block.u8(2)) insert("Audio Enabled", *enabled == 1 ? "Enabled" : "Disabled");
  for (int channel = 0; channel < kChannels; ++channel) {
    // Channel 0 starts at byte 4, channel 1 at 28 and channel 4 at 100.
    const size_t record = 4 + static_cast<size_t>(kChannelRecordSize * channel);
    // The fifth channel has no connector, level, gain, filter or mute row; its input is the one
    // field shown.
    const bool last = channel == kChannels - 1;
    if (const auto code = block.u8(record)) {
      // Codes from 14 up lie past the table and show "Unknown", so the range test must stay ahead
      // of the lookup.
      const AudioInput& input = *code < std::size(kAudioInputs) ? kAudioInputs[*code] : kUnknownInput;
      if (!last) insert(channelName(channel, " XLR Connector"), input.connector);
      insert(channelName(channel, " Input"), input.input);
    }
    if (last) continue;
    if (const auto level = block.u8(record + 1))
      insert(channelName(channel, " Level"), *level < std::size(kLevelModes) ? kLevelModes[*level] : "Unknown");
    // Gain is read as a signed number and can be negative, unlike the filter and mute words after
    // it.
    if (const auto gain = block.i16(record + 2)) insert(channelName(channel, " Gain"), std::to_string(*gain));
    // Zero means no filter and shows "OFF"; other values are shown as the plain number.
    if (const auto filter = block.u16(record + 4))
      insert(channelName(channel, " Filter"), *filter == 0 ? "OFF" : std::to_string(*filter));
    if (const auto mute = block.u16(record + 6)) insert(channelName(channel, " Mute"), *mute ? "ON" : "OFF");
  }
}

// Adds attributes and nothing else; the values stay as the group already has them.
void QtKeyTables::addCameraKeys(MetaDataGroup& group) const {
  attach(group, {{"Sensor Temp", "com.kova.camera.TempSensor"},
                 {"Alog Fpga Temp", "com.kova.camera.TempAlogFpga"},
                 {"Apic Fpga Temp", "com.kova.camera.TempApicFpga"},
                 {"Acom Fpga Temp", "com.kova.camera.TempAcomFpga"},
                 {"Alog Board Temp", "com.kova.camera.TempAlogBoard"},
                 {"Apic Board Temp", "com.kova.camera.TempApicBoard"},
                 {"Acom Board Temp", "com.kova.camera.TempAcomBoard"},
                 {"Main Voltage", "com.kova.camera.MainVoltage"},
                 {"OnBoard Voltage", "com.kova.camera.OnboardVoltage"},
                 {"User Pixel Masking", "com.kova.camera.UserPixelMasking"}});
}
