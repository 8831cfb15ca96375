// The writer's fixed atom tree: payloads built from byte templates once, then
// patched with the clip's picture size, times, timecode name and start values.
#include "clips/quicktime/NuqQtMoovAtom.h"

#include "base/LogFrontEnds.h"
#include "clips/qtmeta/BigEndian.h"
#include "clips/quicktime/NuqAtomRecord.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace Nuq {

namespace {

// 66 years with 17 leap days are 24107 days, times 86400 seconds; QuickTime times count from 1904,
// Unix times from 1970.
constexpr uint32_t secondsFrom1904To1970 = 2082844800u;
// The value 1.0 in 16.16 fixed point.
constexpr uint32_t fixed16 = 0x00010000u;

// Big-endian byte template under construction.
class Bytes {
 public:
  Bytes& u8(uint8_t v) { data.push_back(v); return *this; }
  // Wider values are split high half first down to u8, which gives big-endian order on any host.
  Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v)); }
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v >> 16)).u16(static_cast<uint16_t>(v)); }
  Bytes& text(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); return *this; }
  Bytes& zeros(size_t n) { data.insert(data.end(), n, 0); return *this; }
  // One length byte precedes the text, so s must be shorter than 256 characters.
  Bytes& pascal(const std::string& s) { return u8(static_cast<uint8_t>(s.size())).text(s); }
  // The size must include these 8 bytes and is not checked against what is appended afterwards.
  // When a template gains or loses a field, its own size and those of the atoms around it have to
  // be corrected by hand.
  Bytes& header(uint32_t size, const char* type) { return u32(size).text(type); }
  // The 36-byte identity matrix: two 1.0 values in 16.16 form, and a last one in 2.30 form, where
  // 1.0 is 0x40000000.
  Bytes& matrix() { return u32(fixed16).zeros(12).u32(fixed16).zeros(12).u32(0x40000000u); }
  Bytes& bytes(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); return *this; }
  std::vector<unsigned char> data;
};

// Gives the atom the template's bytes. An owned payload is reused when type and total size, 8
// header bytes included, already match; otherwise it is freed and the record starts afresh. This
// lets setCodec and buildTimecodeTrack replace an atom that was built earlier.
void buildLeaf(t_atom& atom, uint32_t type, const Bytes& bytes, t_atom_mallocs* counter) {
  const bool owned = atom.owned != 0;
  const uint64_t total = atomTotalSize(atom);
  if (!owned || total != bytes.data.size() + 8 || atom.type != type) {
    if (owned) freeAtomData(atom, counter);
    initAtomType(atom, type);
  }
  allocAtomData(atom, static_cast<uint32_t>(bytes.data.size()), counter);
  NuqQtAtomCopyDataFromTemplate(atom, bytes.data.data(), bytes.data.size());
}

Bytes handler(const char* component, const char* subtype, uint32_t flags, uint32_t mask, const std::string& name) {
  Bytes b;
  b.u32(0).text(component).text(subtype).text("appl").u32(flags).u32(mask).pascal(name);
  return b;
}

// Builds an 84-byte payload with the duration at byte 20, where patchDurations writes. Width and
// height are 16.16 values, so 1920 becomes 0x07800000.
Bytes trackHeader(uint32_t trackId, uint32_t duration, uint16_t volume, uint32_t width, uint32_t height) {
  Bytes b;
  b.u32(0x0000000Fu).u32(0).u32(0).u32(trackId).u32(0).u32(duration).zeros(8).u16(0).u16(0).u16(volume).u16(0);
  b.matrix().u32(width << 16).u32(height << 16);
  return b;
}

// A single edit plays the media from time 0 at rate 1.0. The duration lands at byte 16, counting
// the nested elst header.
Bytes editList(uint32_t duration) {
  Bytes b;
  b.header(28, "elst").u32(0).u32(1).u32(duration).u32(0).u32(fixed16);
  return b;
}

// The time scale sits at byte 12 and the duration at byte 16, the places patchDurations fills.
Bytes mediaHeader(uint32_t timeScale, uint32_t duration) {
  Bytes b;
  b.u32(0).u32(0).u32(0).u32(timeScale).u32(duration).u16(0).u16(0);
  return b;
}

// The one alis entry carries flag 1, which says the media is in the same file as the moov.
Bytes dataInformation() {
  Bytes b;
  b.header(28, "dref").u32(0).u32(1).header(12, "alis").u32(1);
  return b;
}

// One entry, with the count at byte 8 and the duration at byte 12; buildMoov and buildSoundTables
// patch both.
Bytes timeToSample(uint32_t count, uint32_t duration) {
  Bytes b;
  b.u32(0).u32(1).u32(count).u32(duration);
  return b;
}

// The common head of a video sample description (86 bytes).
Bytes videoDescriptionHead(uint32_t size, const char* format, uint16_t version, uint16_t revision, const char* vendor,
                           uint32_t spatial, const std::string& name, uint32_t width, uint32_t height) {
  Bytes b;
  b.header(size, format).zeros(6).u16(1).u16(version).u16(revision).text(vendor).u32(0).u32(spatial);
  b.u16(static_cast<uint16_t>(width)).u16(static_cast<uint16_t>(height)).u32(72u << 16).u32(72u << 16).u32(0).u16(1);
  // The name field is always 32 bytes, one for the length and 31 for text and padding, so name may
  // have at most 31 characters.
  b.pascal(name).zeros(31 - name.size()).u16(24).u16(0xFFFF);
  return b;
}

Bytes colourAtom() {
  Bytes b;
  b.header(18, "colr").text("nclc").u16(1).u16(1).u16(1);
  return b;
}

// The size 174 is the 86-byte head plus 10 + 18 + 16 + 40 for the four inner atoms and 4 closing
// zeros. The format and name here are only a start, as setCodec overwrites them for the other
// ProRes kinds.
Bytes proResDescription(uint32_t width, uint32_t height) {
  Bytes b;
  b.u32(0).u32(1).bytes(videoDescriptionHead(174, "ap4h", 0, 0, "appl", 512, "Apple ProRes 4444", width, height));
  b.header(10, "fiel").u8(1).u8(0).bytes(colourAtom()).header(16, "pasp").u32(1).u32(1);
  b.header(40, "clap").u32(width).u32(1).u32(height).u32(1).u32(0).u32(1).u32(0).u32(1).zeros(4);
  return b;
}

// The size 270 is 86 + 12 + 24 + 24 + 120 and 4 closing zeros. setCodec changes a byte inside ARES
// by its fixed position, so the atoms before it must keep their order and length.
Bytes dnxhdDescription(uint32_t width, uint32_t height) {
  Bytes b;
  b.u32(0).u32(1).bytes(videoDescriptionHead(270, "AVdn", 1, 1, "kova", 1023, "KOVA DNxHD", width, height));
  b.header(12, "gama").u32(0x00023333u);
  b.header(24, "ACLR").text("ACLR").text("0001").u32(1).u32(0);
  b.header(24, "APRG").text("APRG").text("0001").u32(2).u32(0);
  b.header(120, "ARES").text("ARES").text("0001").u32(1235).u32(1920).u32(1080).u32(1).u32(0).u32(5).zeros(80);
  b.zeros(4);
  return b;
}

// avcC is inserted as it stands, so it has to bring its own atom header, and length must cover it.
// The size is 86 + length + 18 for the colour atom + 4 zeros.
Bytes avcDescription(const unsigned char* avcC, uint32_t length, uint32_t width, uint32_t height) {
  Bytes b;
  b.u32(0).u32(1).bytes(videoDescriptionHead(108 + length, "avc1", 0, 0, "appl", 512, "H.264", width, height));
  b.data.insert(b.data.end(), avcC, avcC + length);
  b.bytes(colourAtom()).zeros(4);
  return b;
}

// The 114 bytes are 52 for the description with its four extra version 1 words, 38 for wave and 24
// for chan. The 6 among those words is the size of a stereo frame and has to agree with
// soundBytesPerSample.
Bytes soundDescription() {
  Bytes b;
  b.u32(0).u32(1).header(114, "in24").zeros(6).u16(1).u16(1).u16(0).u32(0).u16(2).u16(16).u16(0xFFFF).u16(0);
  b.u32(48000u << 16).u32(1).u32(3).u32(6).u32(2);
  b.header(38, "wave").header(12, "frma").text("in24").header(10, "enda").u16(1).zeros(8);
  b.header(24, "chan").u32(0).u32(0x00650002u).u32(0).u32(0);
  return b;
}

// The sizes nest: tcmi takes 46 bytes including the 14 of the font name with its length byte, and
// tmcd adds its 8-byte header to make 54. Another font name would change both.
Bytes timecodeMediaHeader() {
  Bytes b;
  b.header(24, "gmin").u32(0).u16(0x0040).u16(0x8000).u16(0x8000).u16(0x8000).u16(0).u16(0);
  b.header(54, "tmcd").header(46, "tcmi").u32(0).u16(0).u16(0).u16(12).u16(0).zeros(6);
  b.u16(0xFFFF).u16(0xFFFF).u16(0xFFFF).pascal("Lucida Grande");
  return b;
}

// The name is cut to 16 characters and both sizes follow it: 8 characters give 54 for the
// description and 20 for the name atom. The 24000, 1000 and 24 are placeholders at bytes 32, 36
// and 40 that buildMoov patches.
Bytes timecodeDescription(const std::string& timecodeName) {
  const std::string name = timecodeName.substr(0, 16);
  const auto n = static_cast<uint32_t>(name.size());
  Bytes b;
  b.u32(0).u32(1).header(46 + n, "tmcd").zeros(6).u16(1).u32(0).u32(0).u32(24000).u32(1000).u8(24).u8(0);
  b.header(12 + n, "name").u16(static_cast<uint16_t>(n)).u16(0).text(name);
  return b;
}

// The order is that of timecodeStart and of the words in mdat.
const char* const timecodeLabels[3] = {"sourceTC", "sourceAux1", "sourceAux2"};

struct CodecName {
  const char* fourCC;
  const char* name;
  const char* message;
};

const CodecName proResCodecs[] = {
    {"apch", "Apple ProRes 422 (HQ)", "set Prores 422 HQ"}, {"apcn", "Apple ProRes 422", "set Prores 422"},
    {"apcs", "Apple ProRes 422 (LT)", "set Prores 422 LT"}, {"apco", "Apple ProRes 422 (Proxy)", "set Prores 422 Proxy"},
    {"ap4h", "Apple ProRes 4444", "set Prores 4444"},
};

// Byte 58 is the length byte of the name field: 8 bytes of table head plus 50 of the description.
// Older text beyond the new length is not cleared, so the length byte decides what counts. The
// name must fit in 31 bytes and stsd must own its payload.
void setCompressorName(t_atom& stsd, const std::string& name) {
  stsd.payload[58] = static_cast<unsigned char>(name.size());
  std::memcpy(stsd.payload + 59, name.data(), name.size());
}

}  // namespace

// Fills the leaf atoms of one track; a kind other than vide or soun gets the timecode variant. The
// container atoms get only their type here, and serializeTrack gives them content for each moov.
void NuqQtMoovAtom::buildTrackTemplate(Track& track, uint32_t trackId, uint32_t kind, uint32_t now) {
  t_atom_mallocs* counter = settings.counter;
  const bool isVideo = kind == fourCC("vide");
  const bool isSound = kind == fourCC("soun");
  // Durations and counts in these templates are placeholders that buildMoov replaces for the
  // tracks it includes.
  const uint32_t duration = isSound ? 7999 : 8000;
  const uint32_t width = isSound ? 0 : settings.width;
  const uint32_t height = isSound ? 0 : settings.height;
  initAtom(track.trak, "trak");
  initAtom(track.mdia, "mdia");
  initAtom(track.minf, "minf");
  initAtom(track.stbl, "stbl");
  // The volume 0x0100 is 1.0 in 8.8 fixed point, and only the sound track gets it.
  buildLeaf(track.tkhd, fourCC("tkhd"), trackHeader(trackId, duration, isSound ? 0x0100 : 0, width, height), counter);
  buildLeaf(track.edts, fourCC("edts"), editList(duration), counter);
  buildLeaf(track.mdhd, fourCC("mdhd"), mediaHeader(isSound ? 48000 : 24000, isSound ? 16016 : 8000), counter);
  buildLeaf(track.minfHdlr, fourCC("hdlr"), handler("dhlr", "alis", 0x10000001u, 0x000101EAu, "Apple Alias Data Handler"),
            counter);
  buildLeaf(track.dinf, fourCC("dinf"), dataInformation(), counter);
  buildLeaf(track.stts, fourCC("stts"), timeToSample(isSound ? 16016 : 1, isSound ? 1 : 8000), counter);
  // Empty but well-formed sample tables until the first build fills them.
  buildLeaf(track.stsc, fourCC("stsc"), Bytes().zeros(8), counter);
  buildLeaf(track.stsz, fourCC("stsz"), Bytes().zeros(12), counter);
  // The entry width used later by buildChunkOffsets depends on this same setting.
  buildLeaf(track.stco, fourCC(settings.largeOffsets ? "co64" : "stco"), Bytes().zeros(8), counter);
  for (t_atom* atom : {&track.tkhd, &track.mdhd}) setAtomTimes(*atom, now);
  if (isVideo) {
    buildLeaf(track.mdiaHdlr, fourCC("hdlr"),
              handler("mhlr", "vide", 0x10000000u, 0x000101D3u, "Apple Video Media Handler"), counter);
    Bytes b;
    b.u32(1).u16(0x0040).u16(0x8000).u16(0x8000).u16(0x8000);
    buildLeaf(track.mediaHeader, fourCC("vmhd"), b, counter);
    Bytes aperture;
    // Three atoms of 20 bytes, each an 8-byte header, a zero word and the picture size in 16.16
    // form.
    for (const char* type : {"clef", "prof", "enof"})
      aperture.header(20, type).u32(0).u32(settings.width << 16).u32(settings.height << 16);
    buildLeaf(track.tapt, fourCC("tapt"), aperture, counter);
    // The video track starts out with the ProRes description whatever the codec; setCodec renames
    // or replaces it afterwards.
    buildLeaf(track.stsd, fourCC("stsd"), proResDescription(settings.width, settings.height), counter);
  } else if (isSound) {
    buildLeaf(track.mdiaHdlr, fourCC("hdlr"),
              handler("mhlr", "soun", 0x10000000u, 0x000101D0u, "Apple Sound Media Handler"), counter);
    buildLeaf(track.mediaHeader, fourCC("smhd"), Bytes().zeros(8), counter);
    buildLeaf(track.stsd, fourCC("stsd"), soundDescription(), counter);
  } else {
    buildLeaf(track.mdiaHdlr, fourCC("hdlr"),
              handler("mhlr", "tmcd", 0x10000001u, 0x000101D8u, "Time Code Media Handler"), counter);
    buildLeaf(track.mediaHeader, fourCC("gmhd"), timecodeMediaHeader(), counter);
    buildLeaf(track.stsd, fourCC("stsd"), timecodeDescription(settings.timecodeName), counter);
  }
}

// Track numbers are fixed by index, so the second timecode track is number 4 even when the first
// is left out of the moov.
void NuqQtMoovAtom::buildTimecodeTrack(Track& track, int index, uint32_t now) {
  t_atom_mallocs* counter = settings.counter;
  buildTrackTemplate(track, 3 + static_cast<uint32_t>(index), fourCC("tmcd"), now);
  // These tables replace the empty ones just built: one chunk with one sample of 4 bytes, which is
  // the track's word in mdat.
  buildLeaf(track.stsc, fourCC("stsc"), Bytes().u32(0).u32(1).u32(1).u32(1).u32(1), counter);
  buildLeaf(track.stsz, fourCC("stsz"), Bytes().u32(0).u32(4).u32(1), counter);
  // The table stays in the 32-bit form even with large offsets, because the words lie near the
  // start of the file. The 4080 is the address without a reserve; buildMoov writes the real one.
  buildLeaf(track.stco, fourCC("stco"), Bytes().u32(0).u32(1).u32(4080 + 4 * static_cast<uint32_t>(index)), counter);
  const std::string label = timecodeLabels[index];
  Bytes udta;
  udta.header(12 + static_cast<uint32_t>(label.size()), "kgtt").u16(static_cast<uint16_t>(label.size())).u16(0);
  udta.text(label).zeros(4);
  buildLeaf(track.udta, fourCC("udta"), udta, counter);
}

// Builds the whole tree once, and setCodec depends on the video track it leaves. ftyp, wide and
// mdat must be ready before timecodeAddress is computed from their sizes. Sound and timecode
// tracks are built even if unused, and moovChildren decides which are written.
void NuqQtMoovAtom::createAtomStructure() {
  logDebug("createAtomStructure");
  t_atom_mallocs* counter = settings.counter;
  const auto now = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + secondsFrom1904To1970);
  buildLeaf(ftyp, fourCC("ftyp"), Bytes().text("qt  ").u32(0x20050300u).text("qt  ").text("KOVA").u32(0).u32(0),
            counter);
  // The two values differ by the 8 extra bytes of the 64-bit mdat header, so mdat's data starts at
  // the same place in both forms: 32 + 4032 + 16 or 32 + 4040 + 8, both 4080. The 16 data bytes
  // then end at 4096, and a reserve moves this on by 1024 for each KiB.
  const uint32_t wideBytes = (settings.largeOffsets ? 4024u : 4032u) + settings.reserveKiB * 1024u;
  initAtom(wide, "wide");
  if (settings.reserveKiB < 100) {
    buildLeaf(wide, fourCC("wide"), Bytes().zeros(wideBytes), counter);
  } else {
    // From 100 KiB on, the filler is not held in memory and only its size is recorded. For 512 KiB
    // that is 4024 + 524288 + 8 = 528320 with large offsets, and writeHeaderFile leaves the space
    // as a gap.
    wide.size = wideBytes + 8;
  }
  Bytes words;
  // Negative starts, -1 for an absent track included, are stored as 0. A fourth zero word fills
  // the data up to 16 bytes.
  for (int64_t start : settings.timecodeStart) words.u32(start < 0 ? 0u : static_cast<uint32_t>(start));
  words.u32(0);
  initAtom(mdat, "mdat");
  if (settings.largeOffsets) {
    allocLargeAtomData(mdat, words.data.size(), counter);
  } else {
    allocAtomData(mdat, static_cast<uint32_t>(words.data.size()), counter);
  }
  NuqQtAtomCopyDataFromTemplate(mdat, words.data.data(), words.data.size());
  timecodeAddress = static_cast<uint32_t>(atomTotalSize(ftyp) + atomTotalSize(wide) + (settings.largeOffsets ? 16 : 8));

  initAtom(moov, "moov");
  Bytes header;
  // The time scale is at byte 12 and the duration at byte 16, where buildMoov patches them.
  header.u32(0).u32(0).u32(0).u32(24000).u32(8000).u32(fixed16).u16(0x0100).zeros(10).matrix().zeros(24).u32(4);
  buildLeaf(mvhd, fourCC("mvhd"), header, counter);
  setAtomTimes(mvhd, now);
  buildTrackTemplate(video, 1, fourCC("vide"), now);
  buildTrackTemplate(sound, 2, fourCC("soun"), now);
  for (int k = 0; k < 3; ++k) buildTimecodeTrack(timecodes[static_cast<size_t>(k)], k, now);
  buildLeaf(moovUdta, fourCC("udta"), Bytes().header(12, "apmd").text("prod").zeros(4), counter);
  // Type 0 marks the extra atom as absent for moovChildren until setExtraAtom supplies one.
  initAtomType(extra, 0);
}

// Adapts the ProRes description from the template to the chosen codec. The ProRes kinds need only
// a new code and name, while AVdn and avc1 get a description of their own.
void NuqQtMoovAtom::setCodec() {
  t_atom& stsd = video.stsd;
  if (stsd.owned == 0) {
    logError("can't set codec, _video_stsd not malloced yet!");
    return;
  }
  const std::string& codec = settings.codec;
  // This points into the payload itself, so the second log line shows the new code. It must not be
  // used after buildLeaf has replaced the payload.
  const unsigned char* before = stsd.payload + 12;
  logDebug("codec before: %c%c%c%c", before[0], before[1], before[2], before[3]);
  // At most four bytes are copied, and a shorter codec string leaves the rest of the old code in
  // place.
  std::memcpy(stsd.payload + 12, codec.c_str(), std::min<size_t>(codec.size(), 4));
  logDebug("codec after: %c%c%c%c", before[0], before[1], before[2], before[3]);
  for (const CodecName& entry : proResCodecs) {
    if (codec == entry.fourCC) {
      logDebug("%s", entry.message);
      setCompressorName(stsd, entry.name);
      return;
    }
  }
  if (codec == "AVdn") {
    logDebug("set DNxHD");
    buildLeaf(stsd, fourCC("stsd"), dnxhdDescription(settings.width, settings.height), settings.counter);
    setCompressorName(stsd, "DNxHD 709");
    logDebug("%s", settings.eightBit ? "8 bit" : "10 bit");
    // Byte 173 is the low byte of the first number in ARES: 8 + 86 + 12 + 24 + 24 bytes come
    // before that atom, then 16 more before the number. It turns 1235 (0x04D3) into 1237 (0x04D5)
    // for 8-bit video.
    if (settings.eightBit) stsd.payload[173] = 0xD5;
  } else if (codec == "avc1") {
    logDebug("set H.264");
    if (settings.avcC == nullptr) {
      logError("missing avcC block");
      return;
    }
    // The avcC bytes are copied into the payload here, during construction, and the pointer is not
    // read again later.
    buildLeaf(stsd, fourCC("stsd"), avcDescription(settings.avcC, settings.avcCLength, settings.width, settings.height),
              settings.counter);
  } else {
    logError("unknown codec %s", codec.c_str());
  }
}

// Releases the payloads that the tree owns, including the one taken over by setExtraAtom. Records
// without an owned payload are passed over, such as containers that were never serialized or a
// wide atom that has only a size.
void NuqQtMoovAtom::freeAtomStructure() {
  std::vector<t_atom*> records{&ftyp, &mdat, &moov, &mvhd, &moovUdta, &extra};
  if (wide.owned != 0) records.push_back(&wide);
  for (Track* track : {&video, &sound, &timecodes[0], &timecodes[1], &timecodes[2]}) {
    for (t_atom* atom : {&track->trak, &track->tkhd, &track->tapt, &track->edts, &track->mdia, &track->mdhd,
                         &track->mdiaHdlr, &track->minf, &track->mediaHeader, &track->minfHdlr, &track->dinf,
                         &track->stbl, &track->stsd, &track->stts, &track->stsc, &track->stsz, &track->stco,
                         &track->udta})
      records.push_back(atom);
  }
  for (t_atom* atom : records) {
    if (atom->owned != 0) freeAtomData(*atom, settings.counter);
  }
}

}  // namespace Nuq
