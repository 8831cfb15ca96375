#pragma once

#include <vector>

namespace CameraImageCore {

// Integer coefficients of a floating set that sum exactly to 2^precisionInBit:
// rounded with a searched offset, the rest added to the first largest entry.
// A set summing to (nearly) zero gives zeros.
std::vector<int> quantiseSet(const std::vector<double>& set, int precisionInBit);

// Offset in input pixels as a fixed-point value of 2^precisionInBit,
// rounded by adding a half and truncating toward zero.
int quantiseOffset(double offset, int precisionInBit);

// The 32 floating sets of a phase bank: a 24-bit phase accumulator advancing
// by a 16.16 step picks slot (accumulator >> 19) for every output pixel;
// slots never reached stay all zero.
std::vector<std::vector<double>> designPhaseBank(int in, int out, double sharpeningValue,
                                                 double frequencyValue, int sensorId,
                                                 int numberOfTaps, double taperWeight,
                                                 double sixTapSelector);

}  // namespace CameraImageCore
