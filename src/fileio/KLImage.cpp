/*
 * Gives the image record its default constructor and destructor, defined out of line.
 */
#include "fileio/KLImage.h"

namespace Kova::Trelo {

KLImage::KLImage() = default;

KLImage::~KLImage() = default;

}  // namespace Kova::Trelo
