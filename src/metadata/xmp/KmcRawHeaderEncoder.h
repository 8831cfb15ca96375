#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "metadata/xmp/KmcErrorValue.h"
#include "metadata/xmp/KmcTypes.h"

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

namespace Kmc {

class KovaMetadataContainer;

// Writes the container's set members into the header in place; every other
// byte keeps its value. A value that cannot be stored leaves its field as it
// was and adds a message; the messages come back in order, one per line, in
// an error value (no error when there are none).
ErrorValue encodeRawHeader(const KovaMetadataContainer& container, KovaRawMeta::KovaFileHeaderV3& header);

// An unsigned decimal read with stream extraction (leading blanks skipped,
// trailing characters ignored); a message when nothing fits 32 bits.
void parseU32Field(const std::string& text, uint32_t& field, std::vector<std::string>& messages);
// A text shorter than width, zero-padded over the whole field; an empty text
// writes nothing, a longer one adds a message.
void copyTextField(const std::string& text, uint8_t* field, int width, std::vector<std::string>& messages);
// "YYYY:MM:DD hh:mm:ss" into the header's BCD date and time words.
void parseCaptureDate(const std::string& text, uint32_t& date, uint32_t& time, std::vector<std::string>& messages);
// The rate in thousandths of a frame per second; label names the rate in the
// message when it has no such form.
void encodeFrameRate(const Rational& rate, uint32_t& field, const std::string& label,
                     std::vector<std::string>& messages);

}  // namespace Kmc
