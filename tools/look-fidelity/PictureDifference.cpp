/*
 * Reduces two pictures of equal size to a few figures: one pass takes each sample's absolute
 * difference, sums them and tracks the largest excess over the caller's allowance, then a partial
 * sort yields the percentile and the maximum.
 */
#include "PictureDifference.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FidelityPicture.h"
#include "base/ErrorValue.h"

namespace LookFidelity {

PictureDifference PictureDifference::between(const FidelityPicture& picture, const FidelityPicture& reference,
                                             const std::function<double(size_t)>& allowance) {
  if (picture.width() != reference.width() || picture.height() != reference.height()) {
    throw ErrorValue("The picture is %dx%d, the reference %dx%d.", picture.width(), picture.height(), reference.width(),
                     reference.height());
  }
  PictureDifference result;
  if (picture.samples() == 0) return result;
  std::vector<double> differences(picture.samples());
  double sum = 0.0;
  size_t worst = 0;
  // Starts below every finite excess, so the first sample is taken even when it lies within its
  // allowance and the result can stay negative.
  result.over = -INFINITY;
  for (size_t i = 0; i < differences.size(); ++i) {
    differences[i] = std::abs(picture[i] - reference[i]);
    sum += differences[i];
    const double over = differences[i] - allowance(i);
    if (over > result.over) {
      result.over = over;
      worst = i;
    }
  }
  // Samples run RGB by pixel, row by row: at width 4, index 17 is channel 2 of pixel 5, so x 1, y
  // 1.
  result.worstChannel = static_cast<int>(worst % 3);
  result.worstX = static_cast<int>(worst / 3 % static_cast<size_t>(picture.width()));
  result.worstY = static_cast<int>(worst / 3 / static_cast<size_t>(picture.width()));
  // The 99th percentile is the smallest value that at least 99 % of the
  // samples do not exceed.
  const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(differences.size()))) - 1;
  // This reorders the differences, so the worst index had to be found before. Nothing after rank
  // is smaller than its value, so the maximum needs only that tail. 150 samples give rank 148.
  std::nth_element(differences.begin(), differences.begin() + static_cast<std::ptrdiff_t>(rank), differences.end());
  result.p99 = differences[rank];
  result.max = *std::max_element(differences.begin() + static_cast<std::ptrdiff_t>(rank), differences.end());
  result.mean = sum / static_cast<double>(differences.size());
  return result;
}

}  // namespace LookFidelity
