#pragma once

namespace CameraImageCore {

// Parameter set of the maker's log encoding.
struct NacreParameters {
  double nominalSpeed = 0.0;    // exposure index at which the exposure gain is 1
  double blackSignal = 0.0;     // linear signal of black
  double graySignal = 0.0;      // linear signal above black of mid grey at nominal speed
  double encodingGain = 0.0;    // log-signal units per decade of light
  double encodingOffset = 0.0;  // log signal of mid grey
  double encodingBlack = 0.0;   // log signal that black should receive
  double cutPoint = 0.0;        // relative light below which the curve is a straight line

  void clear();
  void set(double nominalSpeed, double blackSignal, double graySignal, double encodingGain,
           double encodingOffset, double encodingBlack, double cutPoint);
  void copy(const NacreParameters& other);
};

// Built-in sets (single-precision constants widened to double): set A serves
// the camera-independent and Vesta cores, set B the Tarvo core.
const NacreParameters& nacreParametersA();
const NacreParameters& nacreParametersB();

}  // namespace CameraImageCore
