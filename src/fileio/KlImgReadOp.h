#pragma once

#include <memory>
#include <string>

#include "fileio/ImgReadOp.h"

template <typename T>
class KL3ChanLut;

namespace Kova::Trelo {

class KlImgReadOpBase {};

// A read operation that decodes into an internal image record of type Img
// through a three-channel input LUT: a LUT file named by the environment
// variable KL_DPX_LUT_FILE, or a built-in one chosen by the scaling mode
// (0 stretch, 1 shift, 2 none). Compiled for DpxImg.
template <class Img>
class KlImgReadOp : public ImgReadOp, public KlImgReadOpBase {
 public:
  explicit KlImgReadOp(const std::string& path);
  ~KlImgReadOp() override;

  using ImgReadOp::setLoaderOptions;
  ErrorValue setLoaderOptions(const char* options) override;
  // 0, 1 or 2; anything else is refused and the mode kept.
  ErrorValue setScaling(int mode) override;
  ErrorValue selectLut();
  // Takes the options meant for this image's type out of a text such as
  // "TIFF(x)DPX(rgb)": 0, or -1 when the type's "(" has no ")".
  int filterLoaderOptions(std::string& out, const std::string& fullOptions) const;

  const Img& image() const { return *m_image; }
  int scaling() const { return m_scaling; }
  const std::string& lutFileName() const { return m_lutFileName; }

 protected:
  std::unique_ptr<Img> m_image;
  std::string m_lutFileName;
  // The LUT in use: the owned file LUT, or a built-in one.
  const KL3ChanLut<unsigned int>* m_lut = nullptr;
  std::unique_ptr<KL3ChanLut<unsigned int>> m_ownedLut;
  int m_scaling = 0;
};

}  // namespace Kova::Trelo
