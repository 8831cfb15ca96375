/*
 * Turns the pixel bytes of one DPX image element into 16-bit samples, in separate planes or in
 * interleaved rows. readImageToImage checks the sizes and the orientation, has decoderFor pick a
 * Decoder from the header fields, lets checkPixelData compare the bytes needed with the file size,
 * sets m_pixelSwap, and then decodes, draws the overlay and applies the half turn, in that order.
 * The layouts whose lines can be found on their own go through forEachLine, which works in bands
 * of lines; the matte, the 10-bit RGBA and the 10-bit CbYCrY layouts run across line ends and are
 * read in sequence. Apart from the matte and the mask colours, codes index the tables of m_lut
 * directly, so that LUT has to cover the code range of the layout. The decoders share m_image,
 * m_accessor, m_dataOffset and m_pixelSwap, which have to be set before they run.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "base/ByteOrder.h"
#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "fileio/SingleReadFileAccessor.h"
#include "fileio/YuvCoefficients.h"
#include "luts/KL3ChanLut.h"

namespace Kova::Trelo {

namespace {

// Several decoders share this text, so the method it names need not be the one that failed.
const char* const kSizeMismatch = "ImgReadOpDpx::read1BitMatteToTImage: internal error : image sizes do not match";

// Lines in a band of the part runner.
constexpr int32_t kBandRows = 32;

// The three 10-bit samples of a word in stored order: packing 1 holds them
// in bits 31-22, 21-12 and 11-2 (the low two bits are a mask), packing 2 in
// bits 29-20, 19-10 and 9-0.
void unpack10(uint32_t word, int packing, uint32_t out[3]) {
  // A packing other than 2 is treated as packing 1. The shift of 2 moves the lowest sample from
  // bit 0 to bit 2 and the highest from bit 20 to bit 22.
  const int shift = packing == 2 ? 0 : 2;
  out[0] = (word >> (20 + shift)) & 0x3FF;
  out[1] = (word >> (10 + shift)) & 0x3FF;
  out[2] = (word >> shift) & 0x3FF;
}

// A line of 10-bit RGB words through the input LUT, as unpack10 reads them:
// the path of every frame without a mask option, free of per-pixel choices.
// Step 1 writes three planes, step 3 interleaved RGB from samples[0] on,
// step 4 interleaved RGBA with an opaque alpha.
// The tables and outputs are held in locals and the channels written out:
// as a loop over the arrays the compiler reloaded both for every sample.
template <bool Swap, int Step>
void lutLine10(const uint8_t* line, int32_t width, int packing, const unsigned int* const lut[3],
               unsigned short* const samples[3]) {
  const int shift = packing == 2 ? 0 : 2;
  const unsigned int* const lut0 = lut[0];
  const unsigned int* const lut1 = lut[1];
  const unsigned int* const lut2 = lut[2];
  unsigned short* const out0 = samples[0];
  unsigned short* const out1 = samples[1];
  unsigned short* const out2 = samples[2];
  // The line pointer moves on by one 32-bit word a pixel while the outputs are indexed by x *
  // Step. With Step 4, pixel 2 writes R, G and B at 8, 9 and 10 and its alpha at 11, counted from
  // samples[0]; the interleaved steps therefore need samples[1] and samples[2] to point one and
  // two past samples[0].
  for (int32_t x = 0; x < width; ++x, line += 4) {
    const uint32_t word = loadSwapped32(line, Swap);
    out0[x * Step] = static_cast<unsigned short>(lut0[(word >> (20 + shift)) & 0x3FF]);
    out1[x * Step] = static_cast<unsigned short>(lut1[(word >> (10 + shift)) & 0x3FF]);
    out2[x * Step] = static_cast<unsigned short>(lut2[(word >> shift) & 0x3FF]);
    // The test is settled at compile time, so the planar and RGB forms carry no alpha write that
    // would land in a neighbouring pixel.
    if constexpr (Step == 4) out0[x * Step + 3] = 65535;
  }
}

// YCbCr codes (0..1023) to RGB codes, cut toward zero and clamped.
void yuvToRgb(const YuvCoefficients& k, uint32_t y, uint32_t cb, uint32_t cr, uint32_t rgb[3]) {
  // Chroma is centred on 512, so codes of 512 for cb and cr add nothing and leave a neutral grey.
  // The factor 1023/1024 applies to luma and chroma alike: y = 512 gives 511.5, which is cut to
  // 511.
  const double luma = y * 1023.0 / 1024.0;
  const double r = luma + (static_cast<double>(cr) - 512) * (1023.0 / 1024.0) / k.crScale;
  const double b = luma + (static_cast<double>(cb) - 512) * (1023.0 / 1024.0) / k.cbScale;
  // Green is what remains of luma once the weighted red and blue are taken away. It uses r and b
  // before they are clamped; with clamped values an out-of-range colour would shift green as well.
  const double g = luma / k.kg - r * k.kr / k.kg - b * k.kb / k.kg;
  const double values[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    // The clamp has to come before the cast, because converting a negative double to an unsigned
    // integer is undefined. It also keeps the result within 0..1023, the range used as a LUT
    // index.
    const double v = values[i] < 0 ? 0 : values[i] > 1023 ? 1023 : values[i];
    rgb[i] = static_cast<uint32_t>(v);
  }
}

}  // namespace

// Returns bare pointers into m_lut without a null test, so callers must have checked m_lut first,
// and the LUT must stay in place while the result is used.
ImgReadOpDpx::LutChannels ImgReadOpDpx::lutChannels() const {
  return {{m_lut->getChannel(0), m_lut->getChannel(1), m_lut->getChannel(2)}};
}

// Passes the packing on as m_image holds it; the mapping of values above 2 to 1 that decodes
// applies is not repeated here.
ImgReadOpDpx::Decoder ImgReadOpDpx::chooseDecoder() const {
  const DpxImg& image = *m_image;
  return decoderFor(image.m_bitSize, image.m_packing, image.m_encoding, image.m_descriptor);
}

bool ImgReadOpDpx::decodes(int bitSize, int packing, int encoding, int descriptor) {
  return decoderFor(bitSize, packing > 2 ? 1 : packing, encoding, descriptor) != Decoder::None;
}

// The one table behind both chooseDecoder and decodes, so a layout added here is accepted by both
// and also needs its case in pixelBytes and in decode. Example: 10 bits, packing 1, encoding 0 and
// descriptor 51 give Rgba10, while the same fields with packing 2 give None.
ImgReadOpDpx::Decoder ImgReadOpDpx::decoderFor(int bitSize, int p, int e, int d) {
  switch (bitSize) {
    case 1:
      return p == 0 ? Decoder::Matte1 : Decoder::None;
    case 8:
      // Bytes fill 32-bit words alike whether packed or filled.
      if (p != 0 && p != 1) return Decoder::None;
      if (d == 6) return Decoder::Luma8;
      return d == 50 ? Decoder::Rgb8 : d == 51 ? Decoder::Rgba8 : d == 52 ? Decoder::Abgr8 : Decoder::None;
    case 10:
      if (e != 0) return Decoder::None;
      if (d == 6) return p == 0 || p == 1 ? Decoder::Luma10 : Decoder::None;
      if (d == 50 && (p == 1 || p == 2)) return Decoder::Rgb10;
      if (d == 102 && (p == 1 || p == 2)) return Decoder::CbYCr10;
      // The layouts that may use packing 0 or 2 have been dealt with above; the remaining 10-bit
      // ones are read with the packing 1 bit positions fixed in their decoders.
      if (p != 1) return Decoder::None;
      return d == 51 ? Decoder::Rgba10 : d == 52 ? Decoder::Abgr10 : d == 100 ? Decoder::CbYCrY10 : Decoder::None;
    case 16:
      if (p != 0 && p != 1) return Decoder::None;
      if (d == 6) return Decoder::Luma16;
      return d == 50 ? Decoder::Rgb16 : d == 51 ? Decoder::Rgba16 : d == 52 ? Decoder::Abgr16 : Decoder::None;
    default:
      return Decoder::None;
  }
}

// The smallest number of bytes the decoder needs from m_dataOffset on. The formulas have to agree
// with the line and block sizes the decoders compute, since checkPixelData relies on this count to
// refuse short files before buffers are allocated.
uint64_t ImgReadOpDpx::pixelBytes(Decoder decoder) const {
  // 128-bit arithmetic, saturated, so that no header value can wrap the count.
  using Wide = unsigned __int128;
  // Two sizes of 2147483647 at 8 bytes a pixel already come to about 2^65 bytes, more than 64 bits
  // can hold.
  const Wide w = static_cast<uint32_t>(m_image->m_width), h = static_cast<uint32_t>(m_image->m_height);
  Wide bytes = 0;
  switch (decoder) {
    case Decoder::Matte1:
      // Bits run on from one line to the next, and only the end of the image is rounded up to a
      // byte: 10 x 3 pixels are 30 bits, so 4 bytes.
      bytes = (w * h + 7) / 8;
      break;
    case Decoder::Rgb8:
      // Counts lines without padding, the least that can be decoded; sampleLineBytes decides later
      // whether the lines are padded.
      bytes = w * 3 * h;
      break;
    case Decoder::Rgba8:
    case Decoder::Abgr8:
    case Decoder::Rgb10:
    case Decoder::CbYCr10:
      bytes = w * 4 * h;
      break;
    case Decoder::Rgba10:
    case Decoder::Abgr10: {
      // Four samples a pixel and three samples a word make three lines fill exactly w * 4 words;
      // one or two lines left over are rounded up to a word. For 5 x 4 pixels that is 20 words for
      // the first three lines and (20 + 2) / 3 = 7 for the last, together 27 words or 108 bytes.
      const Wide rest = h % 3;
      bytes = ((h / 3) * w * 4 + (rest == 0 ? 0 : (rest * w * 4 + 2) / 3)) * 4;
      break;
    }
    case Decoder::CbYCrY10:
      // Two pixels share four samples, and the samples run through the whole image three to a
      // word. For 4 x 1 pixels that is 2 pairs, 8 samples, 3 words and 12 bytes.
      bytes = (((w * h + 1) / 2) * 4 + 2) / 3 * 4;
      break;
    case Decoder::Rgb16:
      bytes = w * 6 * h;
      break;
    case Decoder::Rgba16:
    case Decoder::Abgr16:
      bytes = w * 8 * h;
      break;
    case Decoder::Luma8:
      bytes = w * h;
      break;
    case Decoder::Luma16:
      bytes = w * 2 * h;
      break;
    // Every line starts on a word: three samples a word when filled, a
    // stream of 10-bit samples when packed.
    case Decoder::Luma10:
      // For 16 pixels a filled line takes 18 / 3 = 6 words or 24 bytes, a packed one 191 / 32 = 5
      // words or 20 bytes.
      bytes = (m_image->m_packing == 1 ? (w + 2) / 3 : (w * 10 + 31) / 32) * 4 * h;
      break;
    case Decoder::None:
      break;
  }
  // Saturating rather than cutting off the high bits keeps an enormous image looking enormous, so
  // the size comparison in checkPixelData refuses it.
  return bytes > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

// Has to pass before decoding: sampleLineBytes divides by the height and subtracts m_dataOffset
// from the file size, and forEachLine does the same subtraction, all without tests of their own.
ErrorValue ImgReadOpDpx::checkPixelData(Decoder decoder) const {
  const DpxImg& image = *m_image;
  if (image.m_width < 1 || image.m_height < 1)
    return ErrorValue("invalid image size %u x %u", static_cast<uint32_t>(image.m_width),
                      static_cast<uint32_t>(image.m_height));
  if (decoder == Decoder::None) return ErrorValue("Unsupported image format.");
  const uint64_t needed = pixelBytes(decoder);
  const uint64_t available = static_cast<uint64_t>(m_accessor->getFileSize());
  // The offset is compared first so that the unsigned subtraction cannot wrap. With a file of
  // 10000 bytes and an offset of 2048, 7952 bytes remain, and a 50 x 40 Rgb10 image needing 8000
  // is refused.
  if (m_dataOffset > available || needed > available - m_dataOffset)
    return ErrorValue("Truncated DPX file: the image data needs %llu bytes from offset %u, the file has %llu bytes.",
                      static_cast<unsigned long long>(needed), m_dataOffset,
                      static_cast<unsigned long long>(available));
  return ErrorValue();
}

// Infers padding from the room in the file, as no header field is consulted. Five 8-bit RGB pixels
// take 15 bytes, or 16 when padded; with 100 lines, 1600 bytes after the offset select 16, while
// 1599 select 15.
uint64_t ImgReadOpDpx::sampleLineBytes(uint64_t packedBytes) const {
  const uint64_t padded = (packedBytes + 3) / 4 * 4;
  if (padded == packedBytes) return packedBytes;
  const uint64_t available = static_cast<uint64_t>(m_accessor->getFileSize()) - m_dataOffset;
  // Dividing the available bytes by the height, instead of multiplying the line length by it,
  // avoids an overflow.
  return padded <= available / static_cast<uint32_t>(m_image->m_height) ? padded : packedBytes;
}

// Callers run this before lutChannels and before taking plane pointers, since the decoders write
// planes 0, 1 and 2 without further tests.
ErrorValue ImgReadOpDpx::checkLutAndSize(const Image& dest, const char* sizeMessage, bool exactSize) const {
  if (m_lut == nullptr) return ErrorValue("no LUT selected");
  if (exactSize && (dest.dx() != m_image->m_width || dest.dy() != m_image->m_height))
    return ErrorValue("%s", sizeMessage);
  if (dest.dc() < 3) return ErrorValue("image has only %d colors, must be at least 3", dest.dc());
  return ErrorValue();
}

// The modes, as storeRgba applies them: 0 stores the colours and also alpha if there is a fourth
// plane, 1 stores the colours alone, 2 shows alpha in the three colour planes.
ErrorValue ImgReadOpDpx::checkChannelMode() const {
  if (loadColorChannels < 0 || loadColorChannels > 2)
    return ErrorValue("internal error: invalid value %d of loadColorChannels", loadColorChannels);
  return ErrorValue();
}

// The lines are converted where the file's bytes lie when they are held in
// memory; otherwise a band of lines at a time is read into a buffer kept by
// the thread. Bands go to the part runner when every line lies in the file;
// otherwise they go in order, so that the message names the first line
// missing.
template <class Convert>
ErrorValue ImgReadOpDpx::forEachLine(uint64_t lineBytes, const char* seekMessage, const char* readMessage,
                                     Convert convert, bool independentLines) {
  // The bands pass their own offsets to bandBytes, so this seek acts as an early test of the start
  // of the data and gives that failure its own message.
  if (m_accessor->seek(m_dataOffset, 0).isError) return ErrorValue("%s", seekMessage);
  const uint64_t size = static_cast<uint64_t>(m_accessor->getFileSize());
  const int32_t height = m_image->m_height;
  const uint64_t start = m_dataOffset;
  // The number of whole lines the file holds, at most the height. With 4000 bytes after the offset
  // and lines of 1200 bytes, 3 lines are present. A line length of 0 is kept away from the
  // division, and the subtraction relies on m_dataOffset not lying past the end of the file.
  const int32_t present =
      lineBytes == 0 ? height : static_cast<int32_t>(std::min<uint64_t>(height, (size - start) / lineBytes));
  // Holds the lowest line known to be unreadable and starts at the first one that is not wholly in
  // the file. It is atomic because bands on several threads may fail at once.
  std::atomic<int32_t> firstUnread{present};
  auto band = [&](int k) {
    const int32_t first = k * kBandRows;
    const int32_t last = std::min(present, first + kBandRows);
    const uint8_t* lines =
        bandBytes(start + static_cast<uint64_t>(first) * lineBytes, static_cast<uint64_t>(last - first) * lineBytes);
    if (lines == nullptr) {
      int32_t unread = firstUnread.load();
      while (first < unread && !firstUnread.compare_exchange_weak(unread, first)) {
      }
      return false;
    }
    // Convert gets a pointer to the start of line y and the image line number. When bands run in
    // parallel it may write nothing but what belongs to line y.
    for (int32_t y = first; y < last; ++y) convert(lines + static_cast<uint64_t>(y - first) * lineBytes, y);
    return true;
  };
  // Rounds up so that a short last band is counted: 100 lines make (100 + 31) / 32 = 4 bands.
  const int bands = (present + kBandRows - 1) / kBandRows;
  // An image of at most 32 lines is a single band and gains nothing from the runner. In the
  // parallel case the result of band is dropped, as firstUnread carries the failure; the
  // sequential loop stops at the first band that fails.
  if (m_partRunner && independentLines && present == height && height > kBandRows)
    m_partRunner(bands, [&](int k) { band(k); });
  else
    for (int k = 0; k < bands; ++k)
      if (!band(k)) break;
  // readMessage serves as the format string, so it must be fixed text with at most one %d, which
  // receives the line number; messages without one ignore the argument. Lines converted before the
  // failure stay in the output.
  if (firstUnread.load() < height) return ErrorValue(readMessage, firstUnread.load());
  return ErrorValue();
}

const uint8_t* ImgReadOpDpx::bandBytes(uint64_t offset, uint64_t bytes) const {
  // If the whole range lies within the held bytes, the pointer leads straight into them and
  // nothing is copied. A range that goes even partly beyond them is read through the buffer below.
  if (offset + bytes <= static_cast<uint64_t>(m_accessor->getHeldSize())) return m_accessor->getData() + offset;
  // Kept by the pool's long-lived threads, so that later frames touch no
  // fresh memory.
  thread_local std::vector<uint8_t> buffer;
  // The buffer only grows, so after the largest band has been seen no more allocation happens. It
  // belongs to the thread and not to the object, so another reader used on the same thread
  // overwrites it too.
  if (buffer.size() < bytes) buffer.resize(bytes);
  if (m_accessor->readAt(buffer.data(), static_cast<int64_t>(offset), static_cast<int64_t>(bytes)).isError)
    return nullptr;
  return buffer.data();
}

// The caller sizes the vector beforehand, and that size is the number of bytes requested. The read
// goes through the accessor's current position, unlike bandBytes, so it must not be mixed with
// other seeks on the same accessor.
ErrorValue ImgReadOpDpx::readWhole(std::vector<uint8_t>& bytes, uint64_t offset, const char* seekMessage,
                                   const char* readMessage) {
  if (m_accessor->seek(static_cast<int64_t>(offset), 0).isError) return ErrorValue("%s", seekMessage);
  if (m_accessor->read(bytes.data(), static_cast<int64_t>(bytes.size())).isError) return ErrorValue("%s", readMessage);
  return ErrorValue();
}

// An image larger than the file passes the tests here, but decoders that call checkLutAndSize then
// ask for the exact size. The first failed test decides the result, and later steps are skipped
// once there is an error.
ErrorValue ImgReadOpDpx::readImageToImage(MetaDatumMap&, Image& dest) {
  const DpxImg& image = *m_image;
  ErrorValue result;
  if (image.m_width > dest.dx()) {
    reportError("file contains more columns (%d) than image (%d)", image.m_width, dest.dx());
    result = ErrorValue("readImageToImage failed. File contains more columns (%d) than image (%d)", image.m_width,
                        dest.dx());
  } else if (image.m_height > dest.dy()) {
    reportError("file contains more lines than image");
    result = ErrorValue("readImageToImage failed. File contains more lines than image");
  } else if (image.m_orientation != 0 && image.m_orientation != 3) {
    result = ErrorValue("unsupported orientation %d", image.m_orientation);
  } else if (image.m_eolPadding != 0) {
    result = ErrorValue("unsupported end of line padding %lu", static_cast<unsigned long>(image.m_eolPadding));
  }
  const Decoder decoder = chooseDecoder();
  if (!result.isError) result = checkPixelData(decoder);
  if (!result.isError) {
    // Asking for a reswap inverts the byte order found in the file: a swapped file with the option
    // set is read unswapped. This must be set before decode, as the decoders read the member
    // rather than taking an argument.
    m_pixelSwap = image.m_swapped != m_reswapImageData;
    result = decode(decoder, dest);
    // The overlay is drawn in stored pixel order, before the half turn, so that picture and
    // overlay are turned together. Turned first, the picture would lie under an overlay facing the
    // other way.
    if (!result.isError && m_overlayElement != -1) result = drawOverlay(dest);
    if (!result.isError && image.m_orientation == 3) rotateHalfTurn(dest);
  }
  if (result.isError) reportError(result.message);
  return result;
}

ErrorValue ImgReadOpDpx::decode(Decoder decoder, Image& dest) {
  // Entry c is the position within a pixel of the byte for plane c. With kAbgr, red comes from
  // byte 3, green from byte 2 and blue from byte 1; with kRgb and four samples, byte 3 is skipped,
  // so 8-bit alpha is not stored.
  static const int kRgb[3] = {0, 1, 2};
  static const int kAbgr[3] = {3, 2, 1};
  switch (decoder) {
    case Decoder::Matte1:
      return read1BitMatteToTImage(dest, false);
    case Decoder::Rgb8:
      return read8BitToTImage(dest, 3, kRgb,
                              "ImgReadOpDpx::read8BitRGBToTImage: internal error : image sizes do not match",
                              "Unexpected EOF (6).", "Unexpected EOF (7).");
    case Decoder::Rgba8:
      return read8BitToTImage(dest, 4, kRgb, kSizeMismatch, "Unexpected EOF (8).", "Unexpected EOF (9).");
    case Decoder::Abgr8:
      return read8BitToTImage(dest, 4, kAbgr, kSizeMismatch, "Unexpected EOF (10).", "Unexpected EOF (11).");
    case Decoder::Rgb10:
      return read10Bit_RGB_FILLED_RAW_ToTImage(dest);
    case Decoder::Rgba10:
      return read10BitRGBAToTImage(dest, true);
    case Decoder::Abgr10:
      return read10BitRGBAToTImage(dest, false);
    case Decoder::CbYCrY10:
      return read10BitCbYCrYToTImage(dest);
    case Decoder::CbYCr10:
      return read10BitCbYCrToTImage(dest);
    case Decoder::Rgb16:
      return read16Bit_RGB_FILLED_RAW_ToTImage(dest);
    case Decoder::Rgba16:
      return read16BitRGBAToTImage(dest, true);
    case Decoder::Abgr16:
      return read16BitRGBAToTImage(dest, false);
    case Decoder::Luma8:
    case Decoder::Luma10:
    case Decoder::Luma16:
      return readLumaToTImage(dest, decoder);
    case Decoder::None:
      break;
  }
  return ErrorValue("Unsupported image format.");
}

// Both range tests come before m_elements is indexed. checkPixelData measured the chosen element
// alone, so an overlay whose bytes cannot be read is reported by readWhole inside the matte
// decoder, after the picture has been decoded.
ErrorValue ImgReadOpDpx::drawOverlay(Image& dest) {
  const int overlay = m_overlayElement;
  if (overlay < 0 || overlay > 7)
    return ErrorValue("image element %d selected for overlay out of range (0..7)", overlay);
  if (overlay >= m_image->m_elementCount)
    return ErrorValue("image element %d cant be overlayed since image contains only %d image elements", overlay,
                      m_image->m_elementCount);
  const DpxImageElement& element = m_image->m_elements[overlay];
  if (element.bitSize != 1 || element.packing != 0)
    return ErrorValue("type of image element %d is not supported as overlay", overlay);
  return read1BitMatteToTImage(dest, true);
}

// Swaps pixel i with pixel count - 1 - i, counting along the lines, which reverses rows and
// columns in one pass. In a plane 3 wide and 2 high, 0 swaps with 5, 1 with 4 and 2 with 3; with
// an odd count the middle pixel stays.
void ImgReadOpDpx::rotateHalfTurn(Image& dest) const {
  for (int32_t c = 0; c < dest.dc(); ++c) {
    Tobel::matrix<unsigned short>& plane = dest[c];
    const int32_t rows = plane.m_aoi_dy, columns = plane.m_aoi_dx;
    const int64_t count = static_cast<int64_t>(rows) * columns;
    // Stopping at half the count matters, as a full pass would swap each pair back. For an empty
    // plane the loop does not run, so there is no division by zero columns.
    for (int64_t i = 0; i < count / 2; ++i) {
      const int64_t j = count - 1 - i;
      std::swap(plane.line(static_cast<int32_t>(i / columns))[i % columns],
                plane.line(static_cast<int32_t>(j / columns))[j % columns]);
    }
  }
}

// Handles both the matte as a picture and the overlay on top of one. It uses no LUT, so it works
// without one being selected.
ErrorValue ImgReadOpDpx::read1BitMatteToTImage(Image& dest, bool asOverlay) {
  const int32_t w = m_image->m_width, h = m_image->m_height;
  if (dest.dx() != w || dest.dy() != h) return ErrorValue("%s", kSizeMismatch);
  if (dest.dc() < 3) return ErrorValue("image has only %d colors, must be at least 3", dest.dc());
  // An overlay has its own offset from its element entry; m_dataOffset belongs to the element
  // being shown as the picture.
  const uint64_t offset = asOverlay ? m_image->m_elements[m_overlayElement].dataOffset : m_dataOffset;
  std::vector<uint8_t> bits((static_cast<uint64_t>(w) * h + 7) / 8);
  ErrorValue result = readWhole(bits, offset, "Unexpected EOF.", "Unexpected EOF.");
  if (result.isError) return result;
  uint64_t k = 0;
  for (int32_t y = 0; y < h; ++y) {
    unsigned short* planes[3] = {dest[0].line(y), dest[1].line(y), dest[2].line(y)};
    for (int32_t x = 0; x < w; ++x, ++k) {
      const bool set = (bits[k / 8] >> (k % 8)) & 1;
      if (!asOverlay) {
        planes[0][x] = planes[1][x] = planes[2][x] = set ? 65535 : 0;
      } else if (set) {
        // Set overlay bits are painted yellow at full strength; clear bits leave the decoded
        // picture as it was.
        planes[0][x] = planes[1][x] = 65535;
        planes[2][x] = 0;
      }
    }
  }
  return result;
}

ErrorValue ImgReadOpDpx::read8BitToTImage(Image& dest, int samples, const int order[3], const char* sizeMessage,
                                          const char* seekMessage, const char* readMessage) {
  ErrorValue result = checkLutAndSize(dest, sizeMessage);
  if (result.isError) return result;
  const LutChannels lut = lutChannels();
  const int32_t w = m_image->m_width;
  // The line step may include padding, while the loop below advances by samples for w pixels and
  // so never reads the padding as picture.
  return forEachLine(sampleLineBytes(static_cast<uint64_t>(w) * samples), seekMessage, readMessage,
                     [&](const uint8_t* line, int32_t y) {
                       unsigned short* planes[3] = {dest[0].line(y), dest[1].line(y), dest[2].line(y)};
                       for (int32_t x = 0; x < w; ++x, line += samples)
                         for (int c = 0; c < 3; ++c) planes[c][x] = lut(c, line[order[c]]);
                     });
}

// m_M2 chooses what the two low bits of a packing 1 word do: 0 ignores them, 1 shows them as grey
// instead of the picture, 2 paints yellow where they are not zero and shows the picture elsewhere.
ErrorValue ImgReadOpDpx::read10Bit_RGB_FILLED_RAW_ToTImage(Image& dest) {
  ErrorValue result = checkLutAndSize(dest, kSizeMismatch);
  if (!result.isError && m_M2 != 0 && m_M2 != 1 && m_M2 != 2)
    result = ErrorValue("internal error: invalid value %d of m_M2", m_M2);
  if (!result.isError) {
    const LutChannels lut = lutChannels();
    const int32_t w = m_image->m_width;
    const int packing = m_image->m_packing;
    const bool swap = m_pixelSwap;
    result = forEachLine(static_cast<uint64_t>(w) * 4, "Unexpected EOF (14).", "Unexpected EOF (15).",
                         [&](const uint8_t* line, int32_t y) {
                           unsigned short* planes[3] = {dest[0].line(y), dest[1].line(y), dest[2].line(y)};
                           if (m_M2 == 0) {
                             (swap ? lutLine10<true, 1> : lutLine10<false, 1>)(line, w, packing, lut.channel, planes);
                             return;
                           }
                           for (int32_t x = 0; x < w; ++x, line += 4) {
                             const uint32_t word = loadSwapped32(line, swap);
                             // Packing 2 has no mask bits.
                             const uint32_t mask = packing == 1 ? word & 3 : 0;
                             uint32_t s[3];
                             unpack10(word, packing, s);
                             if (m_M2 == 1) {
                               // 21845 is 65535 / 3, so the mask values 0 to 3 spread over the
                               // full range as 0, 21845, 43690 and 65535.
                               planes[0][x] = planes[1][x] = planes[2][x] = static_cast<unsigned short>(mask * 21845);
                             } else if (m_M2 == 2 && mask != 0) {
                               planes[0][x] = planes[1][x] = 65535;
                               planes[2][x] = 0;
                             } else {
                               for (int c = 0; c < 3; ++c) planes[c][x] = lut(c, s[c]);
                             }
                           }
                         });
  }
  if (result.isError) result.append("read10Bit_RGB_FILLED_RAW_ToTImage failed");
  return result;
}

// Each condition rules out something read10BitRgbRows does not do: masks, overlays, the half turn,
// line padding or a missing LUT. An option that changes how 10-bit RGB is drawn needs a condition
// here too, or the row path would ignore it.
bool ImgReadOpDpx::decodesIntoRows(Decoder decoder) const {
  const DpxImg& image = *m_image;
  return decoder == Decoder::Rgb10 && m_M2 == 0 && m_overlayElement == -1 && m_lut != nullptr &&
         image.m_orientation == 0 && image.m_eolPadding == 0;
}

// Makes no checks of its own: the tests of decodesIntoRows and checkPixelData must have passed,
// m_pixelSwap must be set, and rows must have room for width x height x rowPlanes samples.
// rowPlanes has to be 3 or 4, since another value would move the line starts but still write three
// samples a pixel.
ErrorValue ImgReadOpDpx::read10BitRgbRows(uint16_t* rows, int rowPlanes) {
  const LutChannels lut = lutChannels();
  const int32_t w = m_image->m_width;
  const int packing = m_image->m_packing;
  const bool swap = m_pixelSwap;
  const bool rgba = rowPlanes == 4;
  ErrorValue result = forEachLine(
      static_cast<uint64_t>(w) * 4, "Unexpected EOF (14).", "Unexpected EOF (15).",
      [&](const uint8_t* line, int32_t y) {
        unsigned short* row = rows + static_cast<size_t>(y) * static_cast<size_t>(w) * static_cast<size_t>(rowPlanes);
        unsigned short* samples[3] = {row, row + 1, row + 2};
        if (rgba)
          (swap ? lutLine10<true, 4> : lutLine10<false, 4>)(line, w, packing, lut.channel, samples);
        else
          (swap ? lutLine10<true, 3> : lutLine10<false, 3>)(line, w, packing, lut.channel, samples);
      });
  if (result.isError) result.append("read10Bit_RGB_FILLED_RAW_ToTImage failed");
  return result;
}

// The rgba codes are LUT indices, whereas alpha comes already scaled by the caller to the output
// range and is stored without the LUT.
void ImgReadOpDpx::storeRgba(Image& dest, const LutChannels& lut, int32_t y, int32_t x, const uint32_t rgba[4],
                             unsigned short alpha) const {
  if (loadColorChannels == 2) {
    // Alpha shown as a picture goes through the LUT's second channel for all three planes, so it
    // comes out grey even if the channels differ. A fourth plane is left as it was.
    const unsigned short value = lut(1, rgba[3]);
    for (int c = 0; c < 3; ++c) dest[c].line(y)[x] = value;
    return;
  }
  for (int c = 0; c < 3; ++c) dest[c].line(y)[x] = lut(c, rgba[c]);
  // Alpha is kept only where the caller's image has a plane for it.
  if (loadColorChannels == 0 && dest.dc() >= 4) dest[3].line(y)[x] = alpha;
}

// Lines do not start on word boundaries here, so the file is read in groups of three lines, the
// smallest number that ends on a whole word at any width. There is no exact size test:
// readImageToImage has refused an image smaller than the file, and a larger one is filled from its
// first line and column.
ErrorValue ImgReadOpDpx::read10BitRGBAToTImage(Image& dest, bool rgbaOrder) {
  if (m_lut == nullptr) return ErrorValue("no LUT file selected");
  if (dest.dc() < 3) return ErrorValue("image object has less than 3 color channels");
  ErrorValue result = checkChannelMode();
  if (result.isError) return result;
  const LutChannels lut = lutChannels();
  const int32_t w = m_image->m_width, h = m_image->m_height;
  const uint64_t blockWords = static_cast<uint64_t>(w) * 4;
  std::vector<uint8_t> block(blockWords * 4);
  std::vector<uint32_t> samples(blockWords * 3);
  if (m_accessor->seek(m_dataOffset, 0).isError) return ErrorValue("Unexpected EOF (8).");
  for (int32_t first = 0; first < h; first += 3) {
    const int32_t lines = h - first < 3 ? h - first : 3;
    // The last group may have one or two lines, rounded up to a word as in pixelBytes; asking for
    // a full block there could run past the end of the file.
    const uint64_t words = lines == 3 ? blockWords : (static_cast<uint64_t>(lines) * w * 4 + 2) / 3;
    if (m_accessor->read(block.data(), static_cast<int64_t>(words * 4)).isError) return ErrorValue("Unexpected EOF.");
    for (uint64_t i = 0; i < words; ++i) unpack10(loadSwapped32(&block[i * 4], m_pixelSwap), 1, &samples[i * 3]);
    for (int32_t l = 0; l < lines; ++l)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t* s = &samples[(static_cast<uint64_t>(l) * w + x) * 4];
        // Brings both stored orders to R, G, B, A, so that storeRgba needs to know just one.
        const uint32_t rgba[4] = {rgbaOrder ? s[0] : s[3], rgbaOrder ? s[1] : s[2], rgbaOrder ? s[2] : s[1],
                                  rgbaOrder ? s[3] : s[0]};
        // Multiplying by 64 moves the 10-bit alpha to the top of 16 bits: 1023 becomes 65472,
        // which still fits.
        storeRgba(dest, lut, first + l, x, rgba, static_cast<unsigned short>(rgba[3] * 64));
      }
  }
  return ErrorValue();
}

// The samples run through the whole image without restarting at a line, so it is read in one piece
// and unpacked before any pixel is converted.
ErrorValue ImgReadOpDpx::read10BitCbYCrYToTImage(Image& dest) {
  ErrorValue result = checkLutAndSize(dest, kSizeMismatch);
  if (result.isError) return result;
  const LutChannels lut = lutChannels();
  const int32_t w = m_image->m_width, h = m_image->m_height;
  const uint64_t words = (((static_cast<uint64_t>(w) * h + 1) / 2) * 4 + 2) / 3;
  std::vector<uint8_t> packed(words * 4);
  result = readWhole(packed, m_dataOffset, "unexpected EOF while seeking to start of image data", "Unexpected EOF.");
  if (result.isError) return result;
  std::vector<uint32_t> samples(words * 3);
  for (uint64_t i = 0; i < words; ++i) {
    uint32_t s[3];
    unpack10(loadSwapped32(&packed[i * 4], m_pixelSwap), 1, s);
    // Little-endian files hold the samples of a word from its low bits up.
    const bool lowFirst = !m_pixelSwap;
    // unpack10 puts the highest bits first, so when the low bits come first the outer two samples
    // change places and the middle one stays.
    samples[i * 3] = lowFirst ? s[2] : s[0];
    samples[i * 3 + 1] = s[1];
    samples[i * 3 + 2] = lowFirst ? s[0] : s[2];
  }
  YuvCoefficients k;
  k.setRec709();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t pair = 0; pair < w / 2; ++pair) {
      const uint32_t* g = &samples[(static_cast<uint64_t>(y) * (w / 2) + pair) * 4];
      for (int half = 0; half < 2; ++half) {
        uint32_t rgb[3];
        // Both pixels of a pair use the same Cb and Cr and differ in luma: sample 1 for the left
        // one, sample 3 for the right one.
        yuvToRgb(k, g[half == 0 ? 1 : 3], g[0], g[2], rgb);
        for (int c = 0; c < 3; ++c) dest[c].line(y)[2 * pair + half] = lut(c, rgb[c]);
      }
    }
  return result;
}

// Stricter than readImageToImage, which lets orientation 3 through: this layout is decoded upright
// or refused.
ErrorValue ImgReadOpDpx::read10BitCbYCrToTImage(Image& dest) {
  if (m_image->m_orientation != 0)
    return ErrorValue("unsupported format: orientation %d is not supported", m_image->m_orientation);
  if (m_image->m_packing != 1 && m_image->m_packing != 2)
    return ErrorValue("unsupported packing %d", m_image->m_packing);
  ErrorValue result = checkLutAndSize(dest, kSizeMismatch);
  if (result.isError) return result;
  const LutChannels lut = lutChannels();
  const int32_t w = m_image->m_width;
  const int packing = m_image->m_packing;
  YuvCoefficients k;
  k.setRec709();
  return forEachLine(static_cast<uint64_t>(w) * 4, "unexpected EOF while seeking to start of image data",
                     "Unexpected EOF while trying to read scanline %d", [&](const uint8_t* line, int32_t y) {
                       for (int32_t x = 0; x < w; ++x, line += 4) {
                         uint32_t s[3], rgb[3];
                         unpack10(loadSwapped32(line, m_pixelSwap), packing, s);
                         // Each word holds Cb, Y and Cr from the high bits down, so every pixel
                         // has its own chroma and lines can be converted independently.
                         yuvToRgb(k, s[1], s[0], s[2], rgb);
                         for (int c = 0; c < 3; ++c) dest[c].line(y)[x] = lut(c, rgb[c]);
                       }
                     });
}

ErrorValue ImgReadOpDpx::read16Bit_RGB_FILLED_RAW_ToTImage(Image& dest) {
  ErrorValue result = checkLutAndSize(dest, kSizeMismatch);
  if (!result.isError) {
    const LutChannels lut = lutChannels();
    const int32_t w = m_image->m_width;
    // Six bytes a pixel leave an odd width two bytes short of a whole word: 3 pixels take 18
    // bytes, or 20 when padded.
    result = forEachLine(sampleLineBytes(static_cast<uint64_t>(w) * 6), "Unexpected EOF (12).", "Unexpected EOF (13).",
                         [&](const uint8_t* line, int32_t y) {
                           unsigned short* planes[3] = {dest[0].line(y), dest[1].line(y), dest[2].line(y)};
                           for (int32_t x = 0; x < w; ++x, line += 6)
                             for (int c = 0; c < 3; ++c)
                               planes[c][x] = lut(c, loadSwapped16(line + 2 * c, m_pixelSwap));
                         });
  }
  if (result.isError) result.append("read16Bit_RGB_FILLED_RAW_ToTImage failed.");
  return result;
}

ErrorValue ImgReadOpDpx::read16BitRGBAToTImage(Image& dest, bool rgbaOrder) {
  ErrorValue result = checkLutAndSize(dest, kSizeMismatch);
  if (!result.isError) result = checkChannelMode();
  if (result.isError) return result;
  const LutChannels lut = lutChannels();
  const int32_t w = m_image->m_width;
  // Eight bytes a pixel end every line on a word, so no padding has to be looked for.
  return forEachLine(static_cast<uint64_t>(w) * 8, "unexpected EOF while seeking to start of image data",
                     "Unexpected EOF while trying to read scanline %d", [&](const uint8_t* line, int32_t y) {
                       for (int32_t x = 0; x < w; ++x, line += 8) {
                         uint32_t s[4];
                         for (int i = 0; i < 4; ++i) s[i] = loadSwapped16(line + 2 * i, m_pixelSwap);
                         const uint32_t rgba[4] = {rgbaOrder ? s[0] : s[3], rgbaOrder ? s[1] : s[2],
                                                   rgbaOrder ? s[2] : s[1], rgbaOrder ? s[3] : s[0]};
                         // The stored alpha is already 16 bits wide and is passed on unscaled,
                         // unlike the 10-bit case.
                         storeRgba(dest, lut, y, x, rgba, static_cast<unsigned short>(rgba[3]));
                       }
                     });
}

// The 10-bit layouts are first loaded into whole words for the line and then picked apart by
// tenBit; the 8- and 16-bit ones are read straight from the line.
ErrorValue ImgReadOpDpx::readLumaToTImage(Image& dest, Decoder decoder) {
  ErrorValue result = checkLutAndSize(dest, kSizeMismatch);
  if (result.isError) return result;
  const LutChannels lut = lutChannels();
  const int32_t w = m_image->m_width;
  const uint64_t columns = static_cast<uint32_t>(w);
  const bool filled = m_image->m_packing == 1;
  // These lengths must match pixelBytes for the 10-bit layouts, and for 8 and 16 bits they may
  // grow by padding.
  const uint64_t lineBytes = decoder == Decoder::Luma8    ? sampleLineBytes(columns)
                             : decoder == Decoder::Luma16 ? sampleLineBytes(columns * 2)
                             : filled                     ? (columns + 2) / 3 * 4
                                                          : (columns * 10 + 31) / 32 * 4;
  // The extra word at the end stays zero. tenBit reads the word after the one a sample starts in,
  // which for the last samples of a packed line would otherwise lie beyond the vector.
  std::vector<uint32_t> words(decoder == Decoder::Luma10 ? lineBytes / 4 + 1 : 0);
  // Samples of 10 bits run from the low bits of each word up: three to a word
  // at bits 2, 12 and 22 when filled, one unbroken stream when packed.
  auto tenBit = [&](int32_t x) -> uint32_t {
    // Pixel 4 is the second sample of word 1, so that word is shifted right by 12.
    if (filled) return (words[x / 3] >> (2 + 10 * (x % 3))) & 0x3FF;
    const uint64_t bit = static_cast<uint64_t>(x) * 10;
    // Joining two words lets a sample cross the boundary: pixel 3 starts at bit 30 and takes 2
    // bits from word 0 and 8 bits from word 1.
    const uint64_t pair = words[bit / 32] | static_cast<uint64_t>(words[bit / 32 + 1]) << 32;
    return static_cast<uint32_t>(pair >> (bit % 32)) & 0x3FF;
  };
  return forEachLine(
      lineBytes, "unexpected EOF while seeking to start of image data",
      "Unexpected EOF while trying to read scanline %d",
      [&](const uint8_t* line, int32_t y) {
        // Loads all words but the spare one. Written as i + 1 < size, the test is false at once
        // for the empty vector of the 8- and 16-bit cases, where size - 1 would wrap around.
        for (uint64_t i = 0; i + 1 < words.size(); ++i) words[i] = loadSwapped32(line + 4 * i, m_pixelSwap);
        unsigned short* planes[3] = {dest[0].line(y), dest[1].line(y), dest[2].line(y)};
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t sample = decoder == Decoder::Luma8    ? line[x]
                                  : decoder == Decoder::Luma16 ? loadSwapped16(line + 2 * x, m_pixelSwap)
                                                               : tenBit(x);
          // The same code goes through all three LUT channels, so the picture is neutral grey if
          // those channels are alike.
          for (int c = 0; c < 3; ++c) planes[c][x] = lut(c, sample);
        }
      },
      // The lines share the words.
      false);
}

}  // namespace Kova::Trelo
