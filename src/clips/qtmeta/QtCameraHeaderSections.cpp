/*
 * Fills the section blocks of a camera header from two sources: static keys, found by name and
 * converted to the form of their field, and words of the frame's dynamic record. The fill methods
 * place values at fixed byte offsets within a section; the applyFrame methods add the per-frame
 * words, in places over a static value, and so come second. Flags in the source decide which
 * fields apply and which record layout is read. A field that nothing writes keeps what the caller
 * put into the block.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/lexical_cast.hpp>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/ByteOrder.h"
#include "base/FloatToInt.h"
#include "clips/qtmeta/KeyConversions.h"
#include "clips/qtmeta/QtCameraHeader.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/MetaDataInterface.h"

namespace {

using namespace KeyConversions;

void storeWord(unsigned char* field, uint32_t value) { Kova::storeLittle32(field, value); }

// Low byte first on every host: 1920 (0x0780) is stored as 80 07.
void storeHalf(unsigned char* field, uint16_t value) {
  field[0] = static_cast<unsigned char>(value);
  field[1] = static_cast<unsigned char>(value >> 8);
}

uint32_t loadWord(const unsigned char* field) { return Kova::loadLittle32(field); }

// Copies a record word into the block as the header stores words.
void copyWord(const DynamicMetadataRecord& record, int recordOffset, unsigned char* field) {
  // Both offsets count bytes, not words, so neighbouring words are 4 apart.
  storeWord(field, record.word(recordOffset));
}

// Lets a value such as " Metric" match "METRIC".
std::string trimmedUpperSection(const std::string& text) {
  return boost::algorithm::to_upper_copy(boost::algorithm::trim_copy(text));
}

// Offset and size are in bytes of the block. A field must end before the next one starts: the reel
// name at 8 with 8 bytes ends at 16, where the scene name begins.
struct TextField {
  int offset;
  int size;
  const char* key;
};

// Holds no size, because the loop that uses it stores 4 bytes for every entry.
struct WordField {
  int offset;
  const char* key;
};

}  // namespace

void QtCameraHeader::fillClipSection(unsigned char* block) const {
  // This filler resets its block itself, which the other fillers leave to the caller. The block
  // must hold at least 552 bytes, and whatever was written to them earlier is lost.
  std::memset(block, 0xFF, 552);
  for (const TextField& field : {TextField{8, 8, "com.kova.camera.ReelName"},
                                 TextField{16, 16, "com.kova.camera.SceneName"},
                                 TextField{32, 8, "com.kova.camera.TakeName"},
                                 TextField{40, 32, "com.kova.camera.ProductionInfoDirector"},
                                 TextField{72, 32, "com.kova.camera.ProductionInfoCinematographer"},
                                 TextField{104, 32, "com.kova.camera.ProductionInfoProduction"},
                                 TextField{136, 32, "com.kova.camera.ProductionInfoCompany"}})
    withStaticKey(source.keyMap, field.key, [&](const std::string& v) { storeText(v, block + field.offset, field.size); });

  // Four keys share one text field, so each value carries a label. A location "Oslo" and a first
  // user text "B" give "Location:Oslo; UserInfo1:B; ".
  std::string joined;
  for (const auto& labelled : {std::make_pair("Location", "com.kova.camera.ProductionInfoLocation"),
                                std::make_pair("Operator", "com.kova.camera.ProductionInfoOperator"),
                                std::make_pair("UserInfo1", "com.kova.camera.ProductionInfoUser1"),
                                std::make_pair("UserInfo2", "com.kova.camera.ProductionInfoUser2")})
    withStaticKey(source.keyMap, labelled.second,
                  [&](const std::string& v) { joined += std::string(labelled.first) + ":" + v + "; "; });
  // Without a joined text the field keeps its 0xFF bytes and reads as unset, not as an empty text.
  if (!joined.empty()) storeText(joined, block + 168, 256);

  // Only the first ".mov" goes: a clip name may hold the text elsewhere.
  withStaticKey(source.keyMap, "com.kova.camera.CameraClipName", [&](std::string name) {
    // The name is the lambda's own copy, so the key map keeps its value. "A001.mov" becomes
    // "A001", and "A.mov.mov" becomes "A.mov".
    if (const size_t at = name.find(".mov"); at != std::string::npos) name.erase(at, 4);
    storeText(name, block + 424, 24);
  });
}

void QtCameraHeader::fillCameraDeviceSection(unsigned char* block) const {
  const auto& keys = source.keyMap;
  withStaticKey(keys, "com.kova.camera.CameraSerialNumber", [&](const std::string& v) { storeDecimal(v, block + 16, 4); });
  withStaticKey(keys, "com.kova.camera.CameraId", [&](const std::string& v) { storeFourCharCode(v, block + 20); });
  withStaticKey(keys, "com.kova.camera.CameraIndex", [&](const std::string& v) { storeCharCode(v, block + 24); });
  // For clips without the korinOrVestaTiko flag, applyFrameToCameraDevice later replaces this word
  // with the one from the record.
  withStaticKey(keys, "com.kova.camera.ShutterAngle",
                [&](const std::string& v) { storeShutterAngle(v, block + 48, source.korinOrVestaTiko); });
  withStaticKey(keys, "com.kova.camera.SensorFps", [&](const std::string& v) { storeDecimal(v, block + 64, 4); });
  // applyFrameToCameraDevice reads this word back for its timecode entries, so it has to be stored
  // before the frame is applied.
  withStaticKey(keys, "com.kova.camera.ProjectFps", [&](const std::string& v) { storeProjectRate(v, block + 68); });
  withStaticKey(keys, "com.kova.camera.MirrorShutterRunning", [&](const std::string& v) { storeBit0(v, block + 356); });
  withStaticKey(keys, "com.apple.finalcutstudio.media.uuid", [&](const std::string& v) { storeText(v, block + 368, 16); });
  withStaticKey(keys, "com.kova.camera.CameraModel", [&](const std::string& v) { storeText(v, block + 408, 20); });
  withStaticKey(keys, "com.kova.camera.Product", [&](const std::string& v) { storeDecimal(v, block + 428, 2); });
  withStaticKey(keys, "com.kova.camera.SubProduct", [&](const std::string& v) { storeDecimal(v, block + 430, 2); });
}

void QtCameraHeader::applyFrameToCameraDevice(const DynamicMetadataRecord& record, unsigned char* block,
                                              bool drop) const {
  // The family is told by the flag being off. It decides how much of the record is used: the six
  // extra words and eight timecodes, or one timecode alone.
  const bool vesta = !source.korinOrVestaTiko;
  if (vesta) {
    // Each pair is the block offset, then the record offset. The pair 48 and 96 overwrites the
    // shutter value that came from the static key.
    for (const auto& [blockOffset, recordOffset] : {std::pair{28, 76}, std::pair{32, 80}, std::pair{44, 92},
                                                    std::pair{48, 96}, std::pair{56, 100}, std::pair{60, 104}})
      copyWord(record, recordOffset, block + blockOffset);
  }
  // Master TC, Ext LTC, Ext VITC, the free-run, edge-code, clip-code and
  // rec-run timecodes: the record's pair, the project rate with the
  // drop-frame flag on top, and the record's word 20.
  const uint32_t rate = (loadWord(block + 68) & 0x7FFFFFFF) | (drop ? 0x80000000u : 0);
  // Timecode entries are 16 bytes apart in the block, their pairs 8 bytes apart in the record. For
  // k = 2 the record words at 128 and 132 go to block bytes 104 and 108.
  for (int k = 0; k < (vesta ? 8 : 1); ++k) {
    unsigned char* timecode = block + 72 + 16 * k;
    copyWord(record, 112 + 8 * k, timecode);
    copyWord(record, 116 + 8 * k, timecode + 4);
    // The top bit is the drop-frame flag: 29970 (0x7512) becomes 0x80007512 with drop frame. The
    // old top bit was masked off, so a bit already set there cannot pass for the flag.
    storeWord(timecode + 8, rate);
    copyWord(record, 20, timecode + 12);
  }
  if (vesta && source.verbose) reportVestaExcerpt(record);
}

void QtCameraHeader::reportVestaExcerpt(const DynamicMetadataRecord& record) const {
  // Comes before the owner test, so the frame word is dumped even when nobody receives messages.
  if (source.dumpFrameWord) source.dumpFrameWord(record.word(12));
  if (!source.owner) return;
  std::ostringstream text;
  text << "Vesta family dynamic metadata (excerpt):\n";
  for (const auto& [label, offset] :
       {std::pair{"atom.exposure:", 92}, std::pair{"atom.shutter:", 96}, std::pair{"atom.rampstart:", 100},
        std::pair{"atom.SpeedRampEndFrame:", 104}, std::pair{"atom.userDate:", 84}, std::pair{"atom.userTime:", 88},
        std::pair{"atom.sysCreationDate:", 76}, std::pair{"atom.sysCreationTime:", 80},
        std::pair{"atom.masterTcTc:", 112}, std::pair{"atom.masterTcFc:", 116}, std::pair{"atom.fps:", 36}}) {
    const uint32_t word = record.word(offset);
    // Shows the word in decimal and as hex text, so that packed values can be read too.
    text << label << " " << word << " [" << KovaRawMeta::hexText32(word) << "]\n";
  }
  source.owner->reportMessage(1, text.str());
}

void QtCameraHeader::fillImageContentSection(unsigned char* block) const {
  const auto& keys = source.keyMap;
  withStaticKey(keys, "com.kova.camera.WhiteBalanceKelvin", [&](const std::string& v) { storeDecimal(v, block + 8, 4); });
  withStaticKey(keys, "com.kova.camera.WhiteBalanceTintCc", [&](const std::string& v) { storeReal(v, block + 12); });
  withStaticKey(keys, "com.kova.camera.ExposureIndexAsa", [&](const std::string& v) { storeDecimal(v, block + 32, 4); });
  withStaticKey(keys, "com.kova.camera.ColorGammaSxS", [&](const std::string& v) { storeLogFlag(v, block + 104); });
  withStaticKey(keys, "com.kova.camera.PixelAspectRatio", [&](const std::string& v) {
    // atof gives 0 for a text that is no number, so such a text fails the range test and falls
    // through to the raw value, as does a ratio like 0.5.
    const float ratio = static_cast<float>(std::atof(v.c_str()));
    if (ratio >= 1.0f && ratio <= 255.0f) {
      std::memcpy(block + 112, &ratio, 4);
      return;
    }
    // Some cameras write the float little-endian; a shorter value is missing.
    const std::string* raw = source.find("com.kova.camera.PixelAspectRatio_RAW");
    // The first four bytes are taken as they are, with no range test. With fewer than four the
    // field stays unset.
    if (raw && raw->size() >= 4) std::memcpy(block + 112, raw->data(), 4);
  });
  withStaticKey(keys, "com.kova.camera.ImageOrientation", [&](const std::string& v) { storeAutoBase(v, block + 116, 4); });
  withStaticKey(keys, "com.kova.camera.LookFileActive", [&](const std::string& v) { storeText(v, block + 120, 32); });
  withStaticKey(keys, "com.kova.camera.look.live_grading",
                [&](const std::string& v) { storeAutoBase(v, block + 164, 4); });
  withStaticKey(keys, "com.kova.camera.CdlApplicationMode", [&](const std::string& v) {
    // The position in this list is the number stored, so the order must not change:
    // "KOVA_LOOK_CDL_VIDEO" stores 2. The text has to match exactly; an unknown one stores
    // nothing.
    const char* modes[] = {"KOVA_LOOK_NONE", "KOVA_LOOK_VESTA_VIDEO", "KOVA_LOOK_CDL_VIDEO", "KOVA_LOOK_CDL_NACRE"};
    for (uint32_t mode = 0; mode < std::size(modes); ++mode)
      if (v == modes[mode]) storeWord(block + 220, mode);
  });
}

void QtCameraHeader::applyFrameToImageContent(const DynamicMetadataRecord& record, unsigned char* block) const {
  // For other cameras, or when the frame has no record, both fields keep what the block already
  // holds.
  if (!source.korinOrVestaTiko || !record.present()) return;
  copyWord(record, 244, block + 16);
  copyWord(record, 248, block + 24);
}

bool QtCameraHeader::lensLayout3(const DynamicMetadataRecord& record) const {
  // Either sign is enough: a clip whose version is unknown (0) still gets layout 3 when the
  // record's last word, at byte 264, is 3.
  return source.dynamicMetadataVersion == 3 || record.word(264) == 3;
}

bool QtCameraHeader::lensLayout23(const DynamicMetadataRecord& record) const {
  // Includes version 3, so a caller can rule out the older layout first and ask for version 3
  // afterwards.
  return source.dynamicMetadataVersion == 2 || lensLayout3(record);
}

void QtCameraHeader::fillLensSection(unsigned char* block) const {
  // Without dynamic metadata even the static lens keys are ignored and the section stays as
  // prepared.
  if (!source.useDynamicMetadata) return;
  const auto& keys = source.keyMap;
  withStaticKey(keys, "com.kova.camera.UnitPreference", [&](const std::string& v) {
    const std::string unit = trimmedUpperSection(v);
    // Another unit text leaves the word unset, which stays distinct from 0 for imperial.
    if (unit == "METER" || unit == "METRIC") storeWord(block + 4, 1);
    if (unit == "FEET" || unit == "IMPERIAL") storeWord(block + 4, 0);
  });
  withStaticKey(keys, "com.kova.camera.LensSerialNumber", [&](const std::string& v) {
    // An empty text or "0" means there is no serial number, so the field is left unset.
    if (v.empty() || v == "0") return;
    std::istringstream in(v);
    uint32_t serial = 0;
    in >> serial;
    // Leading digits are enough: "1234-A" stores 1234. A text without a leading number, or one too
    // large for 32 bits such as "5000000000", stores 0.
    storeWord(block + 16, in.fail() ? 0 : serial);
  });
  withStaticKey(keys, "com.kova.camera.NdFilterType", [&](const std::string& v) { storeAutoBase(v, block + 24, 2); });
  withStaticKey(keys, "com.kova.camera.NdFilterDensity", [&](const std::string& v) { storeAutoBase(v, block + 26, 2); });
  withStaticKey(keys, "com.kova.camera.LensType", [&](const std::string& v) { storeText(v, block + 40, 32); });
  // The twelve slots of 2 bytes take up bytes 84 to 107, right up to the word that
  // applyFrameToLens stores at 108.
  for (size_t slot = 0; slot < source.lensKeys.size(); ++slot)
    withStaticKey(keys, source.lensKeys[slot], [&](const std::string& v) { storeDecimal(v, block + 84 + 2 * slot, 2); });
  withStaticKey(keys, "com.kova.camera.EfIsActive", [&](const std::string& v) { storeDecimal(v, block + 112, 4); });
}

void QtCameraHeader::applyFrameToLens(const DynamicMetadataRecord& record, unsigned char* block) const {
  if (!source.useDynamicMetadata) return;
  // The older layout holds the same three words 16 bytes further on. It sets no encoder values, so
  // block bytes 72 to 83 stay as they were.
  if (!lensLayout23(record)) {
    copyWord(record, 192, block + 8);
    copyWord(record, 196, block + 12);
    copyWord(record, 200, block + 20);
    return;
  }
  copyWord(record, 176, block + 8);
  copyWord(record, 180, block + 12);
  copyWord(record, 184, block + 20);
  // Six raw encoder values, two to a host-order word, the low half first.
  for (int i = 0; i < 6; ++i) {
    // For i = 3 this is the word at 192; its high half goes to block byte 78.
    const uint32_t word = record.word(188 + 4 * (i / 2));
    storeHalf(block + 72 + 2 * i, static_cast<uint16_t>(i % 2 == 0 ? word : word >> 16));
  }
  // In the older layout the record word at 200 belongs to block byte 20, so it may be read as this
  // field for version 3 alone.
  if (lensLayout3(record)) copyWord(record, 200, block + 108);
}

void QtCameraHeader::applyFrameToVfx(const DynamicMetadataRecord& record, unsigned char* block) {
  // Copies record bytes 204 to 243 to block bytes 4 to 43; the words applyFrameToImageContent
  // reads begin right behind them, at 244.
  for (int i = 0; i < 10; ++i) copyWord(record, 204 + 4 * i, block + 4 + 4 * i);
}

void QtCameraHeader::fillSoundSection(unsigned char* block) const {
  withStaticKey(source.keyMap, "com.kova.camera.SoundReel", [&](const std::string& v) { storeText(v, block + 52, 32); });
}

void QtCameraHeader::fillCameraSection(unsigned char* block) const {
  // Nine words in a row fill bytes 4 to 39, and the pixel-masking flag follows at 40.
  for (const WordField& field :
       {WordField{4, "com.kova.camera.TempSensor"}, WordField{8, "com.kova.camera.TempAlogFpga"},
        WordField{12, "com.kova.camera.TempApicFpga"}, WordField{16, "com.kova.camera.TempAcomFpga"},
        WordField{20, "com.kova.camera.TempAlogBoard"}, WordField{24, "com.kova.camera.TempApicBoard"},
        WordField{28, "com.kova.camera.TempAcomBoard"}, WordField{32, "com.kova.camera.MainVoltage"},
        WordField{36, "com.kova.camera.OnboardVoltage"}})
    withStaticKey(source.keyMap, field.key, [&](const std::string& v) { storeDecimal(v, block + field.offset, 4); });
  withStaticKey(source.keyMap, "com.kova.camera.UserPixelMasking",
                [&](const std::string& v) { storeOnFlag(v, block + 40); });
}

void QtCameraHeader::fillFramelineSection(unsigned char* block) const {
  const auto& keys = source.keyMap;
  withStaticKey(keys, "com.kova.camera.FramelineFileName1", [&](const std::string& v) { storeText(v, block + 8, 32); });
  withStaticKey(keys, "com.kova.camera.FramelineFileName2", [&](const std::string& v) { storeText(v, block + 40, 32); });
  const char* rectangles[] = {"1A", "1B", "1C", "2A", "2B", "2C"};
  const char* sizes[] = {"Left", "Top", "Width", "Height", "HorLength", "VerLength"};
  for (int k = 0; k < 6; ++k) {
    // One rectangle takes 48 bytes: a 4-byte type, a 32-byte name and six 2-byte numbers. "2A" (k
    // = 3) starts at 216, and the last one ends at 360.
    unsigned char* rectangle = block + 72 + 48 * k;
    const std::string prefix = std::string("com.kova.camera.FramelineRect") + rectangles[k] + ".";
    withStaticKey(keys, prefix + "Type", [&](const std::string& v) { storeDecimal(v, rectangle, 4); });
    withStaticKey(keys, prefix + "Name", [&](const std::string& v) { storeText(v, rectangle + 4, 32); });
    for (int i = 0; i < 6; ++i)
      withStaticKey(keys, prefix + sizes[i], [&](const std::string& v) {
        // A damaged value loses its own field, not the clip's metadata.
        uint16_t value;
        // The whole text must convert, so "12.5" and "70000" are both refused. On failure the
        // value is never read, and with no owner the field is skipped silently.
        if (boost::conversion::try_lexical_convert(v, value))
          storeHalf(rectangle + 36 + 2 * i, value);
        else if (source.owner)
          source.owner->reportMessage(4, "Frame line value " + prefix + sizes[i] + " is not a 16-bit number: " + v + "\n");
      });
  }
}

void QtCameraHeader::fillNoiseReductionSection(unsigned char* block) const {
  const auto& keys = source.keyMap;
  withStaticKey(keys, "com.kova.camera.ImageDenoising", [&](const std::string& v) {
    // The fraction is cut off before the test, so "1.9" counts as 1. The number is stored even
    // when it is not 1, but only 1 brings in the default strength and mode.
    const int32_t applied = Kova::truncateToInt32(std::atof(v.c_str()));
    storeWord(block + 16, static_cast<uint32_t>(applied));
    if (applied != 1) return;
    const float strength = 2.5f;
    std::memcpy(block + 12, &strength, 4);
    storeWord(block + 8, 1);
  });
  // These two keys come after the denoising key so that a given strength or mode replaces the
  // defaults 2.5 and 1.
  withStaticKey(keys, "com.kova.camera.NR.Strength", [&](const std::string& v) { storeReal(v, block + 12); });
  withStaticKey(keys, "com.kova.camera.NR.Mode", [&](const std::string& v) { storeDecimal(v, block + 8, 4); });
}
