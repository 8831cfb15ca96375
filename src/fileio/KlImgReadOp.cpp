/*
 * Picks the input LUT that a decoder will use and cuts the options for one image type out of a
 * longer text. setScaling stores the mode that selectLut later hands to the built-in tables, so a
 * changed mode takes effect at the next selectLut call. Refusals come back as an ErrorValue.
 */
#include "fileio/KlImgReadOp.h"

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "fileio/DefaultDpxLuts.h"
#include "fileio/DpxImg.h"
#include "fileio/ImageTypeName.h"
#include "luts/KL3ChanLut.h"

namespace Kova::Trelo {

template <class Img>
KlImgReadOp<Img>::KlImgReadOp(const std::string& path) : ImgReadOp(path), m_image(std::make_unique<Img>()) {}

template <class Img>
KlImgReadOp<Img>::~KlImgReadOp() = default;

template <class Img>
ErrorValue KlImgReadOp<Img>::setLoaderOptions(const char*) {
  return ErrorValue();
}

template <class Img>
ErrorValue KlImgReadOp<Img>::setScaling(int mode) {
  if (mode < 0 || mode > 2) return ErrorValue("internal error: invalid ReadOp scaling %d", mode);
  m_scaling = mode;
  return ErrorValue();
}

template <class Img>
int KlImgReadOp<Img>::filterLoaderOptions(std::string& out, const std::string& fullOptions) const {
  out.clear();
  const char* type = imageTypeName(m_image->m_type);
  if (type == nullptr) return 0;
  logDebug("ZZZ : fullopts = %s", fullOptions.c_str());
  logDebug("ZZZ : imgID = '%s'", type);
  // With type DPX and the text TIFF(x)DPX(rgb), the name is found at 7, the options start at 11
  // and the ')' is at 14, so out becomes rgb. A type that does not occur leaves out empty and
  // returns 0.
  const size_t found = fullOptions.find(std::string(type) + "(");
  const size_t start = found == std::string::npos ? std::string::npos : found + std::string(type).size() + 1;
  const size_t end = start == std::string::npos ? std::string::npos : fullOptions.find(')', start);
  if (end != std::string::npos) out = fullOptions.substr(start, end - start);
  logDebug("ZZZ optstart = %d", start == std::string::npos ? -1 : static_cast<int>(start));
  logDebug("ZZZ optend   = %d", end == std::string::npos || end == start ? -1 : static_cast<int>(end) - 1);
  return start != std::string::npos && end == std::string::npos ? -1 : 0;
}

template <class Img>
ErrorValue KlImgReadOp<Img>::selectLut() {
  if (!m_image) return ErrorValue("No image assigned to the reader.");
  // Clearing both first means a failed call leaves no LUT selected rather than the previous one.
  m_ownedLut.reset();
  m_lut = nullptr;
  const int bits = m_image->m_bitSize;
  // Checked before the shift below, where 10 bits give 1u << 10 = 1024 entries.
  if (bits < 1 || bits > DefaultDpxLuts::kDepths) return ErrorValue("no default lut for unsupported bit depth %d", bits);
  if (m_lutFileName.empty() || m_lutFileName == "auto") {
    m_lut = DefaultDpxLuts::instance().lut(m_scaling, bits);
    return ErrorValue();
  }
  const unsigned entries = 1u << bits;
  auto lut = std::make_unique<KL3ChanLut<unsigned int>>(static_cast<int>(entries));
  if (!lut->hasStorage()) return ErrorValue("System error. Out of memory.");
  ErrorValue result = lut->readFile(m_lutFileName, 3, 1);
  if (result.isError) return result;
  // A shorter table would be indexed past its end by the decoders.
  if (lut->getNumChan() < 3 || lut->getDepth() < entries || !lut->hasStorage())
    return ErrorValue("The LUT file '%s' has %u channels of %u entries; %d-bit data needs 3 channels of %u entries.",
                      m_lutFileName.c_str(), lut->getNumChan(), lut->getDepth(), bits, entries);
  // The file LUT is kept only once its size has passed; moving the pointer leaves the table at the
  // same address.
  m_ownedLut = std::move(lut);
  m_lut = m_ownedLut.get();
  return ErrorValue();
}

template class KlImgReadOp<DpxImg>;

}  // namespace Kova::Trelo
