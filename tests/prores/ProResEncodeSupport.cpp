/*
 * Sets up encoder parameters, runs one picture through an encoder that lives for that single call,
 * and scores decoded samples against a reference. A failed encode is handed back as a status, so
 * the calling test decides what it means.
 */
#include "ProResEncodeSupport.h"

#include <cmath>

namespace ProResTest {

ProResEncodeParams encodeParams(int32_t chromaFormat, int32_t profile, int32_t quantIndex) {
  ProResEncodeParams params{};
  params.rateControl = 0;
  params.quantIndex = quantIndex;
  params.profile = profile;
  params.targetBytes = 0;
  params.interlaceMode = 0;
  params.chromaFormat = chromaFormat;
  params.colourPrimaries = 1;
  params.transferCharacteristic = 1;
  params.matrixCoefficients = 1;
  params.encodeAlpha = 0;
  return params;
}

Encoded encodePicture(const Picture& picture, const ProResEncodeParams& params, int32_t threads,
                      uint8_t filterChroma, int32_t capacity, const float* lookupTable) {
  Encoded out;
  // A 96x64 picture gets 4096 + 40 * 6144 = 249856 bytes; a positive capacity is used as given,
  // however small.
  if (capacity <= 0) capacity = 4096 + 40 * picture.width * picture.height;
  out.frame.assign(size_t(capacity), 0xA5);
  ProResEncoder encoder;
  proResEncoderCreate(&encoder, threads, nullptr);
  const ProResEncodeSource source{picture.bytes.data(), picture.rowBytes, picture.format, picture.width,
                                  picture.height, filterChroma, lookupTable};
  out.status = proResEncodeFrame(&encoder, &source, &params, out.frame.data(), capacity, &out.frameSize, &out.opaque);
  proResEncoderDestroy(&encoder);
  // After a failure the buffer keeps its full capacity, so its length then says nothing about a
  // frame.
  if (out.status == 0) out.frame.resize(size_t(out.frameSize));
  return out;
}

double psnr(const std::vector<double>& a, const std::vector<double>& b, double peak) {
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  // Equal sets would divide by zero, so they score a finite 99.
  if (sum == 0) return 99;
  return 10 * std::log10(peak * peak * double(a.size()) / sum);
}

}  // namespace ProResTest
