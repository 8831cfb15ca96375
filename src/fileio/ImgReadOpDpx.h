#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/ErrorObject.h"
#include "fileio/DpxImg.h"
#include "fileio/KlImgReadOp.h"

namespace Kova::Trelo {

// The DPX reader: readFile reads the header (both byte orders), the film and
// television fields and the maker's raw camera header from the user data,
// then decodes the chosen image element into its internal image;
// readImageToImage decodes it again into a caller's image of at least three
// planes. Every read is checked against the file's real size.
class ImgReadOpDpx : public KlImgReadOp<DpxImg>, public ErrorObject {
 public:
  explicit ImgReadOpDpx(const std::string& path);
  ~ImgReadOpDpx() override;

  using KlImgReadOp<DpxImg>::setLoaderOptions;
  // Options inside "DPX(...)": element:0, element:1, overlay:1, alpha, RGB,
  // Mask2, Mask2Overlay, reswapImageData (and their listed spellings).
  ErrorValue setLoaderOptions(const char* options) override;
  ErrorValue readFile(MetaDatumMap& meta, bool headerOnly) override;
  // readFile decoding straight into the caller's image, made planes x height
  // x width unless it already is, instead of into the internal one: a frame
  // is decoded once, and a kept image serves the next frame of its size.
  ErrorValue readFileInto(MetaDatumMap& meta, Tobel::img<unsigned short>& dest, int planes);
  // Where a frame may go as rows of width x 3 interleaved 16-bit RGB
  // samples (or 4, RGBA), height rows one after the other; null declines.
  using RgbRows = std::function<uint16_t*(int32_t width, int32_t height)>;
  // readFileInto, except that a frame of plain 10-bit RGB words (no mask,
  // overlay or half turn: every camera frame) is decoded straight into the
  // rows rgbRows hands out, sparing the planes and a pass over the frame;
  // inRows says where it went. rowPlanes 4 (else 3) asks for RGBA rows,
  // alpha opaque, which an RGBA texture takes as they are.
  ErrorValue readFileIntoRows(MetaDatumMap& meta, const RgbRows& rgbRows, Tobel::img<unsigned short>& dest, int planes,
                              bool& inRows, int rowPlanes = 3);
  ErrorValue readHeader(MetaDatumMap& meta) override;
  ErrorValue readImageToImage(MetaDatumMap& meta, Tobel::img<unsigned short>& dest) override;
  ImageInfo getImageInfo(bool verbose) override;

  // Whether a decoder reads an image element of this layout (the header's
  // bit size, packing, encoding and descriptor fields), so that a caller
  // that read the header itself can refuse a file before asking for its
  // pixels. A packing above 2 is read as 1, as the reader does.
  static bool decodes(int bitSize, int packing, int encoding, int descriptor);

  // Runs part(0) .. part(count - 1), perhaps on other threads at once, and
  // returns when all have run.
  using PartRunner = std::function<void(int count, const std::function<void(int)>& part)>;
  // Decoders whose lines are independent convert bands of lines through the
  // runner; without one every line is converted on the caller's thread.
  void setPartRunner(PartRunner runner) { m_partRunner = std::move(runner); }

  int element() const { return m_element; }
  int overlayElement() const { return m_overlayElement; }
  int maskMode() const { return m_M2; }
  int channelMode() const { return loadColorChannels; }
  bool reswapImageData() const { return m_reswapImageData; }
  uint32_t dataOffset() const { return m_dataOffset; }

 private:
  enum class Decoder {
    None,
    Matte1,
    Rgb8,
    Rgba8,
    Abgr8,
    Rgb10,
    Rgba10,
    Abgr10,
    CbYCrY10,
    CbYCr10,
    Rgb16,
    Rgba16,
    Abgr16,
    Luma8,
    Luma10,
    Luma16
  };
  using Image = Tobel::img<unsigned short>;

  // readFile's steps; dest null reads the header only, planes 0 takes the
  // header's channel count; rgbRows, when given, may take the frame instead,
  // as rows of rowPlanes samples a pixel.
  ErrorValue readFileSteps(MetaDatumMap& meta, Image* dest, int planes, const RgbRows* rgbRows = nullptr,
                           bool* inRows = nullptr, int rowPlanes = 3);
  bool decodesIntoRows(Decoder decoder) const;
  ErrorValue read10BitRgbRows(uint16_t* rows, int rowPlanes);
  ErrorValue readHeaderSteps(MetaDatumMap& meta);
  void readElements(const uint8_t* header);
  void correctDataOffset();
  ErrorValue fillImageMetaData(MetaDatumMap& meta);
  ErrorValue readUserData(MetaDatumMap& meta);
  void resetOptions();

  Decoder chooseDecoder() const;
  static Decoder decoderFor(int bitSize, int packing, int encoding, int descriptor);
  // The image size is usable and the bytes the decoder reads lie in the file.
  ErrorValue checkPixelData(Decoder decoder) const;
  uint64_t pixelBytes(Decoder decoder) const;
  // The bytes of one line of 8- or 16-bit samples, packedBytes long without
  // padding: rounded up to a 32-bit word when the file holds such lines.
  uint64_t sampleLineBytes(uint64_t packedBytes) const;
  ErrorValue decode(Decoder decoder, Image& dest);
  ErrorValue drawOverlay(Image& dest);

  // Shared steps of the decoders.
  ErrorValue checkLutAndSize(const Image& dest, const char* sizeMessage, bool exactSize = true) const;
  // convert(line, y) for every line; independentLines lets bands of lines
  // run through the part runner.
  template <class Convert>
  ErrorValue forEachLine(uint64_t lineBytes, const char* seekMessage, const char* readMessage, Convert convert,
                         bool independentLines = true);
  // bytes from offset on: where they are held, else read into a buffer the
  // calling thread keeps, valid until its next call; null when unreadable.
  const uint8_t* bandBytes(uint64_t offset, uint64_t bytes) const;
  ErrorValue readWhole(std::vector<uint8_t>& bytes, uint64_t offset, const char* seekMessage, const char* readMessage);
  void rotateHalfTurn(Image& dest) const;
  // The input LUT's three channels; a decoder writes the low 16 bits of an entry.
  struct LutChannels {
    const unsigned int* channel[3];
    unsigned short operator()(int k, uint32_t index) const { return static_cast<unsigned short>(channel[k][index]); }
  };
  LutChannels lutChannels() const;

  ErrorValue read1BitMatteToTImage(Image& dest, bool asOverlay);
  ErrorValue read8BitToTImage(Image& dest, int samples, const int order[3], const char* sizeMessage,
                              const char* seekMessage, const char* readMessage);
  ErrorValue read10Bit_RGB_FILLED_RAW_ToTImage(Image& dest);
  ErrorValue read10BitRGBAToTImage(Image& dest, bool rgbaOrder);
  ErrorValue read10BitCbYCrYToTImage(Image& dest);
  ErrorValue read10BitCbYCrToTImage(Image& dest);
  ErrorValue read16Bit_RGB_FILLED_RAW_ToTImage(Image& dest);
  ErrorValue read16BitRGBAToTImage(Image& dest, bool rgbaOrder);
  // One luma sample per pixel, 8, 10 or 16 bits, into planes 0, 1 and 2.
  ErrorValue readLumaToTImage(Image& dest, Decoder decoder);
  // Writes R, G, B and A of one pixel by the channel mode.
  void storeRgba(Image& dest, const LutChannels& lut, int32_t y, int32_t x, const uint32_t rgba[4],
                 unsigned short alpha) const;
  ErrorValue checkChannelMode() const;

  uint32_t m_dataOffset = 0;
  int m_M2 = 0;
  int loadColorChannels = 0;
  int m_element = 0;
  int m_overlayElement = -1;
  bool m_reswapImageData = false;
  // The byte order in force while pixels are read.
  bool m_pixelSwap = false;
  PartRunner m_partRunner;
};

}  // namespace Kova::Trelo
