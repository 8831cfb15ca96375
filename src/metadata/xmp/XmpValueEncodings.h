#pragma once

#include <string>

#include "metadata/xmp/KmcErrorValue.h"
#include "metadata/xmp/KmcTypes.h"

namespace Kmc {

class XmpMetaObject;

// How container values become XMP properties and come back. Decoders return
// an error value; a value that is there but cannot be used (an area's unit,
// a timecode's format) has code kUnusableValueCode and a text that ends the
// read. Toolkit failures throw XMP_Error.
namespace XmpValueEncodings {

constexpr const char* kNotFound = "Decodable value for ##name not found in XMP metadata";
constexpr int kTimeFormatCode = 1600;
constexpr int kUnusableValueCode = 1601;

std::string rationalText(const Rational& value);
ErrorValue readRational(const std::string& text, Rational& value);
Rational rationalFromFloat(float value);
float quotient(const Rational& value);

void writeRational(XmpMetaObject& xmp, const char* ns, const std::string& name, const Rational& value);
ErrorValue decodeRational(const XmpMetaObject& xmp, const char* ns, const std::string& name, Rational& value);
// Every item must read; at least count items must be there.
ErrorValue decodeRationals(const XmpMetaObject& xmp, const char* ns, const std::string& name, Rational* values,
                           int count);
void writeVec2(XmpMetaObject& xmp, const char* ns, const std::string& name, const Vec2& value);
ErrorValue decodeVec2(const XmpMetaObject& xmp, const char* ns, const std::string& name, Vec2& value);
void writeVec3(XmpMetaObject& xmp, const char* ns, const std::string& name, const Vec3& value);
ErrorValue decodeVec3(const XmpMetaObject& xmp, const char* ns, const std::string& name, Vec3& value);

void writeArea(XmpMetaObject& xmp, const char* ns, const std::string& name, const Box& box);
ErrorValue decodeArea(const XmpMetaObject& xmp, const char* ns, const std::string& name, Box& box);
void writePoint(XmpMetaObject& xmp, const char* ns, const std::string& name, float x, float y, float z);
void decodePoint(const XmpMetaObject& xmp, const char* ns, const std::string& name, float& x, float& y, float& z);

// "D,M,S" and a letter; the letters are "NS" or "EW".
std::string gpsText(float degrees, const char* letters);
bool parseGps(const std::string& text, float& degrees);

// capDate "YYYY-MM-DD hh:mm:ss" (or "YYYY:MM:DD hh:mm:ss", as the raw header decodes it)
// with the offset in seconds (0 when unset).
void writeCreateDate(XmpMetaObject& xmp, const char* ns, const std::string& name, const std::string& capDate,
                     bool hasOffset, float utcOffset);
ErrorValue decodeCreateDate(const XmpMetaObject& xmp, const char* ns, const std::string& name, std::string& capDate,
                            float& utcOffset);

std::string timecodeText(const TimecodeRecord& timecode);
// The name for a frame rate and drop-frame flag, or an error of code 1600.
ErrorValue timeFormatName(const Rational& rate, bool dropFrame, std::string& name);
// Rate, fractional and drop-frame of a format name.
ErrorValue lookUpTimeFormat(const std::string& name, int& rate, bool& fractional, bool& dropFrame);
ErrorValue decodeTimecode(const std::string& text, const std::string& format, TimecodeRecord& timecode);

}  // namespace XmpValueEncodings
}  // namespace Kmc
