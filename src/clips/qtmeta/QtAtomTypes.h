#pragma once

#include <cstdint>

// The four-character types of the QuickTime atoms and handlers the moov
// parser walks, as big-endian words.
namespace QtAtom {

constexpr uint32_t kCo64 = 0x636F3634;  // co64
constexpr uint32_t kColr = 0x636F6C72;  // colr
constexpr uint32_t kHdlr = 0x68646C72;  // hdlr
constexpr uint32_t kIlst = 0x696C7374;  // ilst
constexpr uint32_t kKeys = 0x6B657973;  // keys
constexpr uint32_t kMdia = 0x6D646961;  // mdia
constexpr uint32_t kMdta = 0x6D647461;  // mdta
constexpr uint32_t kMeta = 0x6D657461;  // meta
constexpr uint32_t kMinf = 0x6D696E66;  // minf
constexpr uint32_t kNclc = 0x6E636C63;  // nclc, colour parameters of QuickTime
constexpr uint32_t kNclx = 0x6E636C78;  // nclx, colour parameters of ISO files
constexpr uint32_t kSoun = 0x736F756E;  // soun
constexpr uint32_t kStbl = 0x7374626C;  // stbl
constexpr uint32_t kStco = 0x7374636F;  // stco
constexpr uint32_t kStsc = 0x73747363;  // stsc
constexpr uint32_t kStsz = 0x7374737A;  // stsz
constexpr uint32_t kStts = 0x73747473;  // stts
constexpr uint32_t kTmcd = 0x746D6364;  // tmcd
constexpr uint32_t kVide = 0x76696465;  // vide

}  // namespace QtAtom
