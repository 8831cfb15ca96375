/*
 * Collects the static metadata of a movie as text by key name. readStaticKeys goes through the
 * direct children of the moov and hands each meta atom to readMetaKeys, which first numbers the
 * names in the keys atom from 1 and then looks up the ilst item of the same number for each.
 * Values are turned into text according to their type code. The listing grows over all meta atoms
 * and is sent once, after the last of them succeeded.
 */
#include "clips/qtmeta/BigEndian.h"
#include "clips/qtmeta/MoovParser.h"
#include "clips/qtmeta/QtAtomTypes.h"

#include <cstring>
#include <sstream>

namespace {

std::string textUpToZero(const unsigned char* bytes, size_t count) {
  size_t n = 0;
  while (n < count && bytes[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

// When the result is false, keys can already hold the entries read before the damage. emplace
// keeps the first value of a repeated name, and also one the caller put in beforehand.
bool MoovParser::readStaticKeys(StaticKeyMap& keys) {
  MoovAtomInfo moov{};
  if (!readAtomHeader(0, moov)) return false;
  std::map<uint32_t, std::string> names;
  std::string dump;
  for (uint64_t o = moov.headerSize; o < moov.size;) {
    MoovAtomInfo child{};
    if (o > UINT32_MAX || !readAtomHeader(static_cast<uint32_t>(o), child)) return false;
    o += child.size;
    if (child.type == QtAtom::kMeta && !readMetaKeys(child, keys, names, dump)) return false;
  }
  messageSignal(1, dump);
  return true;
}

// One meta atom: false when its hdlr, keys or ilst is malformed; a handler
// other than mdta is passed over (true).
bool MoovParser::readMetaKeys(const MoovAtomInfo& meta, StaticKeyMap& keys, std::map<uint32_t, std::string>& names,
                              std::string& dump) {
  MoovAtomInfo hdlr{};
  uint32_t length = 0;
  if (!findChildAtom(meta, QtAtom::kHdlr, hdlr)) return false;
  const unsigned char* bytes = content(hdlr, length);
  if (bytes == nullptr || length < 12 || readBigEndian32(bytes) != 0) return false;
  if (readBigEndian32(bytes + 8) != QtAtom::kMdta) return true;

  MoovAtomInfo keysAtom{};
  if (!findChildAtom(meta, QtAtom::kKeys, keysAtom)) return false;
  bytes = content(keysAtom, length);
  if (bytes == nullptr || length < 8 || readBigEndian32(bytes) != 0) return false;
  const uint32_t n = readBigEndian32(bytes + 4);
  std::ostringstream text;
  uint64_t e = 8;
  // Each entry is a size that counts itself, four bytes of namespace and the name: a size of 20
  // leaves 12 bytes of name. An entry takes at least 8 bytes, so a false n soon runs out of
  // content and fails before the second loop uses it.
  for (uint32_t l = 1; l <= n; ++l) {
    if (e + 4 > length) return false;
    const uint32_t k = readBigEndian32(bytes + e);
    if (k < 8) return false;
    if (e + k > length) {
      messageSignal(4, "Broken moov atom (vandrel file corruption case).\n");
      return false;
    }
    const std::string name = textUpToZero(bytes + e + 8, k - 8);
    text << "Static metadata at index " << l << ", Length = " << k << ", Key = " << name << "\n";
    e += k;
    names.emplace(l, name);
  }

  MoovAtomInfo ilst{};
  if (!findChildAtom(meta, QtAtom::kIlst, ilst)) return false;
  const unsigned char* list = content(ilst, length);
  if (list == nullptr || length < 12) return false;
  for (uint32_t i = 1; i <= n; ++i) {
    MoovAtomInfo item{};
    // An item's atom type is its key's number, not a FourCC. A key without a value is passed over.
    if (!findChildAtom(ilst, i, item)) continue;
    uint32_t itemLength = 0;
    const unsigned char* value = content(item, itemLength);
    // Sixteen bytes stand before the value: the data atom's size and type, the value type at 8 and
    // the locale. A content of 21 bytes therefore holds a value of 5.
    if (value == nullptr || itemLength < 16) return false;
    const uint32_t type = readBigEndian32(value + 8);
    const uint32_t valueLength = itemLength - 16;
    value += 16;
    const auto known = names.find(i);
    const std::string name = known != names.end() ? known->second : std::string();
    std::string valueText;
    // The three numeric types read four bytes, so this must come before the switch.
    if ((type == 21 || type == 22 || type == 23) && valueLength < 4) return false;
    switch (type) {
      case 0:
        // Keeps the whole value, zero bytes included, where type 1 stops at the first zero.
        valueText.assign(reinterpret_cast<const char*>(value), valueLength);
        text << name << ", type reserved (" << 0 << "), contains " << valueLength << " bytes\n";
        break;
      case 1:
        valueText = textUpToZero(value, valueLength);
        text << name << ", type UTF-8 (" << 1 << "), content |" << valueText << "|\n";
        break;
      case 21:
        // The cast gives the sign back: FF FF FF FE is -2 here and 4294967294 as type 22.
        valueText = std::to_string(static_cast<int32_t>(readBigEndian32(value)));
        text << name << ", type BE Signed Integer (" << 21 << "), content |" << valueText << "|\n";
        break;
      case 22:
        valueText = std::to_string(readBigEndian32(value));
        text << name << ", type BE Unsigned Integer (" << 22 << "), content |" << valueText << "|\n";
        break;
      case 23: {
        const uint32_t bits = readBigEndian32(value);
        float number = 0;
        std::memcpy(&number, &bits, 4);
        std::ostringstream formatted;
        // The stream's default of six significant digits loses precision: 23.976024 becomes
        // "23.976". The second key, with _RAW, is made from the four stored bytes instead.
        formatted << number;
        valueText = formatted.str();
        text << name << ", type BE Float32 (" << 23 << "), content |" << valueText << "|\n";
        keys.emplace(name + "_RAW", fourCharCodeToString(value));
        break;
      }
      default:
        // The key is still stored, so a lookup finds it with this text as its value.
        valueText = "Well-known type is not registered!";
        text << name << ", type UNKNOWN\n";
        break;
    }
    keys.emplace(name, valueText);
  }
  dump += text.str();
  return true;
}
