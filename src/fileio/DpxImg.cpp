/*
 * Sets the image type to 4 when a DPX image is constructed.
 */
#include "fileio/DpxImg.h"

namespace Kova::Trelo {

DpxImg::DpxImg() { m_type = 4; }

DpxImg::~DpxImg() = default;

}  // namespace Kova::Trelo
