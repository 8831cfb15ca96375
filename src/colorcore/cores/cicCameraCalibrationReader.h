#pragma once

#include <memory>

namespace CameraImageCore {

struct CameraCalibration;

// Reads a camera calibration text file: a date line ("<label> <day> <Mon>
// <year>"), version, header value and entry count lines ("<label> <int>"), a
// heading, then one line of 13 numbers per colour temperature (temperature,
// row-major matrix, gain red, gain blue, tint slope) up to the end or the
// first empty line. The date is local midnight of that day. On failure the
// result is null, *errorCode becomes 999 and the failure is reported once;
// on success errorCode is left alone.
std::unique_ptr<CameraCalibration> readCameraCalibration(const char* path, int* errorCode);

}  // namespace CameraImageCore
