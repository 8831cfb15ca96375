#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "app/look/CpuLook.h"
#include "app/look/LookModel.h"
#include "base/ThreadPool.h"
#include "tobel/img.h"

namespace CpuLookTests {

namespace {

void edit(LMR::LookModel& model) {
  model.setSlope({1.4, 1.0, 0.8});
  model.setPower({0.9, 1.0, 1.2});
  model.setSaturation(1.5);
}

// The look applied on the model's pool, in bands of rows with a short last
// band, is the look applied row after row on one thread; a fourth plane
// keeps what the output held.
TEST(CpuLook, RowsOnThePoolGiveTheSerialPicture) {
  constexpr int32_t kHeight = 37;
  constexpr int32_t kWidth = 301;
  Tobel::img<unsigned short> source;
  LMR::CpuLook::allocate(source, 3, kHeight, kWidth);
  std::mt19937 random(3);
  for (int c = 0; c < 3; ++c)
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) source[c].line(y)[x] = static_cast<unsigned short>(random());
  ThreadPool pool("look", 3);
  LMR::LookModel pooled(&pool);
  LMR::LookModel single;
  edit(pooled);
  edit(single);
  Tobel::img<unsigned short> banded, serial;
  for (Tobel::img<unsigned short>* output : {&banded, &serial}) {
    LMR::CpuLook::allocate(*output, 4, kHeight, kWidth);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) (*output)[3].line(y)[x] = static_cast<unsigned short>(x + y);
  }
  LMR::CpuLook(pooled).apply(source, banded);
  LMR::CpuLook(single).apply(source, serial);
  int changed = 0;
  for (int c = 0; c < 4; ++c) {
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        ASSERT_EQ(banded[c].line(y)[x], serial[c].line(y)[x]) << c << " " << x << "," << y;
        if (c < 3 && serial[c].line(y)[x] != source[c].line(y)[x]) ++changed;
        if (c == 3) {
          ASSERT_EQ(serial[c].line(y)[x], x + y);
        }
      }
    }
  }
  EXPECT_GT(changed, kHeight * kWidth);
}

}  // namespace

}  // namespace CpuLookTests
