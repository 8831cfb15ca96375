/*
 * Loads the movie's static metadata keys into a map and renders their values as text. Reading
 * comes first, because the dumps and look-ups consult only that map and do not go back to the
 * file. Binary values are wrapped in a bounds-checked view that decodes big-endian fields at fixed
 * offsets, so a truncated value still gives a full listing with gaps marked. While loading, the
 * look's XML and a file name for it can be set aside for a later query.
 */
#include <bitset>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "clips/qtmeta/BigEndian.h"
#include "clips/qtmeta/MoovParser.h"
#include "clips/qtmeta/QuicktimeUtil.h"

namespace {

constexpr const char* kLookXmlKey = "com.kova.camera.LookFileXml";
constexpr const char* kLookActiveKey = "com.kova.camera.LookFileActive";
// Matches the end of the name that readStaticKeys builds when the active look is called "None".
constexpr const char* kNoneLook = "None.xml";
// 33 x 33 x 33 x 3 16-bit values, counted in bytes.
constexpr uint32_t kLut3dArrayLastByte = 215621;

// The fields of one binary key value. A field not wholly inside the value
// counts as missing and is written as "--", so no byte past the value is read.
class BlockFields {
 public:
  explicit BlockFields(const std::string& value) : value(value) {}

  // The last byte of a field may be the last byte of the value: with 10 bytes, has(8, 2) holds and
  // has(9, 2) does not.
  bool has(uint64_t offset, uint64_t length) const { return offset + length <= value.size(); }
  // Does no check of its own; call has() first.
  const unsigned char* at(uint64_t offset) const {
    return reinterpret_cast<const unsigned char*>(value.data()) + offset;
  }
  std::string u16(uint64_t offset) const { return has(offset, 2) ? std::to_string(readBigEndian16(at(offset))) : "--"; }
  std::string u32(uint64_t offset) const { return has(offset, 4) ? std::to_string(readBigEndian32(at(offset))) : "--"; }
  // Prints sixteen binary digits, highest bit first, so the bytes 00 05 read 0000000000000101.
  std::string flags(uint64_t offset) const {
    return has(offset, 2) ? std::bitset<16>(readBigEndian16(at(offset))).to_string() : "--";
  }
  // Uses the stream's default format, so 0.5 prints as "0.5", whereas triple() prints "0.500000".
  std::string real(uint64_t offset) const {
    if (!has(offset, 4)) return "--";
    std::ostringstream text;
    text << QuicktimeUtil::readBigEndianFloat(value.substr(offset, 4));
    return text.str();
  }
  // Three floats with six decimals, separated by blanks.
  std::string triple(uint64_t offset) const {
    // All or nothing: if even the third float is cut off, a single "--" stands for the whole
    // triple.
    if (!has(offset, 12)) return "--";
    std::ostringstream text;
    text << std::fixed << std::setprecision(6);
    for (int k = 0; k < 3; ++k)
      text << (k ? " " : "") << QuicktimeUtil::readBigEndianFloat(value.substr(offset + 4 * k, 4));
    return text.str();
  }
  // At most length bytes from offset, cut at the value's end and at a zero byte.
  std::string text(uint64_t offset, uint64_t length) const {
    // substr throws when the offset lies beyond the end, so a short value has to be caught here.
    if (offset >= value.size()) return {};
    const std::string part = value.substr(offset, length);
    return part.substr(0, part.find('\0'));
  }
  // A missing length counts as 0, which makes the text that depends on it empty instead of reading
  // further.
  uint64_t number16(uint64_t offset) const { return has(offset, 2) ? readBigEndian16(at(offset)) : 0; }

 private:
  // Held by reference, so the string must outlive this view; the dump methods wrap strings that
  // stay in keyMap.
  const std::string& value;
};

struct FloatField {
  uint64_t offset;
  const char* name;
};

// Names are written even when their value is missing, so the listing has the same lines for short
// and full blocks.
void writeFloats(std::ostream& out, const BlockFields& block, std::initializer_list<FloatField> fields) {
  for (const FloatField& field : fields) out << "\t" << field.name << ": " << block.real(field.offset) << "\n";
}

}  // namespace

// Returns 0 on success and 1 on failure, judged by the parser alone; a look that does not apply is
// reported but is no failure.
int QuicktimeUtil::readStaticKeys(bool withLook) {
  MoovParser& keysParser = forwardedParser();
  // Emptied before the read so that keys of an earlier read cannot mix with the new ones.
  keyMap.clear();
  const bool read = keysParser.readStaticKeys(keyMap);
  report(1, "Number of static keys: " + std::to_string(keyMap.size()) + "\n");
  if (withLook) {
    const auto xml = keyMap.find(kLookXmlKey);
    std::string active;
    // The result can be ignored: without the key, active stays empty and the test below rejects
    // the look.
    getKeyText(kLookActiveKey, active);
    if (xml != keyMap.end() && !xml->second.empty() && !active.empty()) {
      // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
      // taken. For "/a/clip.mov" and an active look "Warm" the file name becomes "clip_Warm.xml".
      std::string name = path.substr(path.find_last_of("/\\") + 1);
      const size_t extension = name.find(".mov");
      if (extension != std::string::npos) name.erase(extension, 4);
      lookXmlFileName = name + "_" + active + ".xml";
      lookXml = xml->second;
    } else {
      report(1, "Look does not apply ...\n");
    }
  }
  return read ? 0 : 1;
}

// Leaves text untouched when the key is absent, so a caller can preset a default.
bool QuicktimeUtil::getKeyText(const std::string& key, std::string& text) const {
  const auto found = keyMap.find(key);
  if (found == keyMap.end()) return false;
  text = found->second;
  return true;
}

// Returns -1 when the name does not contain "None.xml", which includes the case that no look was
// stored. Otherwise it returns the position of that ending and empties the XML: "clip_None.xml"
// gives 5. The file name is handed out in both cases.
int64_t QuicktimeUtil::getLookFileNames(std::string& fileName, std::string& xml) const {
  fileName = lookXmlFileName;
  xml = lookXml;
  const size_t none = fileName.find(kNoneLook);
  if (none == std::string::npos) return -1;
  xml.clear();
  return static_cast<int64_t>(none);
}

// Fewer than four bytes give 0. The bytes 3F 80 00 00 give 1.0.
float QuicktimeUtil::readBigEndianFloat(const std::string& bytes) {
  if (bytes.size() < 4) return 0.0f;
  const uint32_t bits = readBigEndian32(bytes.data());
  float value;
  // Copying the bits avoids reading an integer through a float pointer, which C++ does not define.
  std::memcpy(&value, &bits, 4);
  return value;
}

std::string QuicktimeUtil::dumpStaticKeys() const {
  std::ostringstream out;
  // Hands out a pointer into keyMap, which spares a copy of large tables and lets null mean an
  // absent key.
  const auto value = [this](const char* key) -> const std::string* {
    const auto found = keyMap.find(key);
    return found == keyMap.end() ? nullptr : &found->second;
  };
  for (const char* key : {"com.kova.camera.ColorGammaSxS", "com.kova.camera.look.name"}) {
    const std::string* text = value(key);
    out << key << ": " << (text ? *text : "NOT PRESENT") << "\n";
  }
  if (const std::string* lut = value("com.kova.camera.look.user_lut"))
    out << "com.kova.camera.look.user_lut: " << BlockFields(*lut).u32(0) << "\n";
  else
    out << "com.kova.camera.look.user_lut: NOT PRESENT\n";
  out << "\n";

  if (const std::string* cdl = value("com.apple.proapps.color.asc-cdl")) {
    const BlockFields block(*cdl);
    // Each triple takes 12 bytes, hence the offsets 8, 20 and 32; a complete value has at least 44
    // bytes.
    out << "com.apple.proapps.color.asc-cdl: \n"
        << "\tversion: " << block.u16(0) << "\n\tflags: " << block.flags(2) << "\n\tsaturation: " << block.real(4)
        << "\n\tslope: " << block.triple(8) << "\n\toffset: " << block.triple(20) << "\n\tpower: " << block.triple(32)
        << "\n\n";
  } else {
    out << "com.apple.proapps.color.asc-cdl: NOT PRESENT\n\n";
  }

  if (const std::string* info = value("com.kova.camera.look.information")) {
    const BlockFields block(*info);
    // The file name sits in a fixed field of 64 bytes, from 10 to 73, so its stored length is
    // printed but does not limit the text. The note at 76 is different: it extends as far as the
    // length at 74 says.
    out << "com.kova.camera.look.information: \n"
        << "\tsize: " << block.u32(0) << "\n\tversion: " << block.u16(4) << "\n\tmodified: " << block.flags(6)
        << "\n\tlut_file_name_length: " << block.u16(8) << "\n\tlut_file_name: " << block.text(10, 64)
        << "\n\tlook_note_lenghth: " << block.u16(74) << "\n\tlook_note: " << block.text(76, block.number16(74))
        << "\n\n";
  } else {
    out << "com.kova.camera.look.information: NOT PRESENT\n\n";
  }

  if (const std::string* param = value("com.kova.camera.look.video_param")) {
    const BlockFields block(*param);
    out << "com.kova.camera.look.video_param: \n\tversion: " << block.u16(0) << "\n\tflags: " << block.flags(2)
        << "\n";
    writeFloats(out, block,
                {{4, "knee"}, {8, "black_gamma"}, {12, "gamma"}, {16, "saturation"}, {20, "sat_red"}, {24, "sat_yel"},
                 {28, "sat_grn"}, {32, "sat_cyn"}, {36, "sat_blu"}, {40, "sat_mag"}});
    out << "\n";
  } else {
    out << "com.kova.camera.look.video_param: NOT PRESENT\n\n";
  }

  if (const std::string* param = value("com.kova.camera.look.video_param_with_target_colorspace")) {
    const BlockFields block(*param);
    // Unlike the block above, this one starts with a four-byte size, which moves the later fields
    // by four: "knee" is at 8 here and at 4 there.
    out << "com.kova.camera.look.video_param_with_target_colorspace: \n\tsizen: " << block.u32(0)
        << "\n\tversion: " << block.u16(4) << "\n\tflags: " << block.flags(6) << "\n";
    writeFloats(out, block,
                {{8, "knee"},
                 {12, "black_gamma"},
                 {16, "gamma"},
                 {20, "saturation"},
                 {24, "sat_red"},
                 {28, "sat_yel"},
                 {32, "sat_grn"},
                 {36, "sat_cyn"},
                 {40, "sat_blu"},
                 {44, "sat_mag"},
                 {48, "red_video_slope"},
                 {52, "grn_video_slope"},
                 {56, "blu_video_slope"},
                 {60, "red_video_gamma"},
                 {64, "grn_video_gamma"},
                 {68, "blu_video_gamma"},
                 {72, "red_video_pedestal"},
                 {76, "grn_video_pedestal"},
                 {80, "blu_video_pedestal"}});
    out << "\n";
  } else {
    out << "com.kova.camera.look.video_param_with_target_colorspace: NOT PRESENT\n\n";
  }

  for (const char* key : {"com.kova.camera.look.lut3d", "com.kova.camera.look.lut3d.master",
                          "com.kova.camera.look.lut3d_with_cdl", "com.kova.camera.look.lut3d_with_cdl.master"}) {
    const std::string* lut = value(key);
    if (lut == nullptr) {
      out << key << ": NOT PRESENT.\n\n";
      continue;
    }
    const BlockFields block(*lut);
    out << key << ": \n\tsize: " << block.u32(0) << "\n\ttype: " << block.text(4, 4) << "\n\tversion: " << block.u16(8)
        << "\n\tflags: " << block.flags(10) << "\n\tscaling factor: " << block.u32(12) << "\n";
    writeFloats(out, block, {{16, "norm_gain"}, {20, "norm_offset"}});
    // The name has variable length, so the table values begin at 28 plus the length stored at 26;
    // dumpLut3dArray computes the same start.
    out << "\tmesh_points: " << block.u16(24) << "\n\ttarget_color_space_name_length: " << block.u16(26)
        << "\n\ttarget_color_space_name: " << block.text(28, block.number16(26))
        << "\n\t3D lut array: see separate file\n\n";
  }

  if (const std::string* audio = value("com.kova.camera.audio.Configuration")) {
    const BlockFields block(*audio);
    out << "com.kova.camera.audio.Configuration: \n" << std::hex;
    // The unsigned loop variable keeps a byte such as FF from being sign-extended to FFFFFFFF, and
    // the cast prints a number instead of a character. The width applies to one output only and is
    // therefore set for each byte.
    for (unsigned char byte : *audio) out << std::setw(2) << std::setfill('0') << static_cast<unsigned>(byte) << " ";
    out << std::setfill(' ') << "\n";
    // Formats in its own stream, without padding: a byte 0A is "0a" in the raw line above but "a"
    // here.
    const auto byteAt = [&block](uint64_t offset) -> std::string {
      if (!block.has(offset, 1)) return "--";
      std::ostringstream hex;
      hex << std::hex << static_cast<unsigned>(*block.at(offset));
      return hex.str();
    };
    // In hexadecimal a signed gain shows its 16 bits.
    const auto hex16 = [&block](uint64_t offset) -> std::string {
      if (!block.has(offset, 2)) return "--";
      std::ostringstream hex;
      hex << std::hex << readBigEndian16(block.at(offset));
      return hex.str();
    };
    out << "\tversion:  " << hex16(0) << "\n\tenabled:  " << byteAt(2) << "\n\treserved: " << byteAt(3)
        << "\n";
    for (int k = 1; k <= 5; ++k) {
      // Channel records are 24 bytes long and follow the four-byte head: channel 1 starts at 4,
      // channel 2 at 28, channel 5 at 100. Only the first eight bytes of each are printed.
      const uint64_t at = 4 + 24 * (k - 1);
      out << "Channel: " << k << "\n\tinput: " << byteAt(at) << "\n\tlevel_mode: " << byteAt(at + 1)
          << "\n\tgain: " << hex16(at + 2) << "\n\thighpass: " << hex16(at + 4)
          << "\n\tmute: " << hex16(at + 6) << "\n";
    }
  } else {
    out << "com.kova.camera.audio.Configuration: NOT PRESENT\n";
  }
  return out.str();
}

// Writes one decimal value per line; an absent key gives an empty string.
std::string QuicktimeUtil::dumpLut3dArray(const std::string& key) const {
  const auto found = keyMap.find(key);
  if (found == keyMap.end()) return {};
  const BlockFields block(found->second);
  // With a name of 6 bytes the values start at offset 34.
  const uint64_t first = 28 + block.number16(26);
  std::ostringstream out;
  // The bound is the index of the last byte, so i runs up to 215620 and at most 107811 values are
  // written. A shorter table ends the loop at its last whole value.
  for (uint64_t i = 0; i <= kLut3dArrayLastByte && block.has(first + i, 2); i += 2)
    out << readBigEndian16(block.at(first + i)) << "\n";
  return out.str();
}
