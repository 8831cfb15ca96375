/*
 * Checks that several matrix objects can share one memory block, each seeing its own rectangle of
 * it through a start pointer and a line length in bytes. Copying, map, view and caoi create such
 * rectangles, and elements written through one object are read back through another. TestAllocator
 * counts live blocks and frees, which shows that a block is returned once, when its last holder
 * lets go. Refused mappings are compared by their message. AOI values are written as first line,
 * line count, first column, column count.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "support/ThrownMessage.h"
#include "tobel/Alignment.h"
#include "tobel/MatrixMemDescriptor.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/matrix.h"
#include "TestAllocator.h"

using Tobel::Alignment;
using Tobel::AOI;
using Tobel::matrix;
using Tobel::MemBuffer;

using TestSupport::thrownMessage;

namespace {

// Compares the fields with those of a default matrix, so a refused map that leaves a stale pointer
// or extent behind is noticed.
template <class T>
void expectEmpty(const matrix<T>& m) {
  EXPECT_EQ(m.m_full_dx, 0);
  EXPECT_EQ(m.m_full_dy, 0);
  EXPECT_EQ(m.m_aoi_memstart, nullptr);
  EXPECT_EQ(m.m_aoi_memlinelen, 0);
  EXPECT_EQ(m.m_aoi, AOI());
}

}  // namespace

TEST(MatrixView, DefaultMatrixIsEmpty) {
  matrix<unsigned short> m;
  expectEmpty(m);
  EXPECT_EQ(m.descriptor(), nullptr);
  EXPECT_EQ(m.bytesAfterAOI(), 0);
  EXPECT_EQ(m.linesAfterAOI(), 0);
  // These calls have no memory to work on and must leave the empty state as it is, which the
  // second expectEmpty confirms.
  m.getLinePointers();
  m.release();
  m.resetAOI();
  expectEmpty(m);
}

TEST(MatrixView, CopyIsAViewOfTheSourceAoiThatOutlivesTheSource) {
  TestAllocator allocator;
  auto source = std::make_unique<matrix<unsigned short>>(1000, 2000, Alignment(), allocator);
  source->setAOI(AOI{10, 100, 20, 200});
  const int32_t lineLength = source->m_aoi_memlinelen;
  matrix<unsigned short> copy(*source);
  EXPECT_EQ(copy.m_full_dy, 100);
  EXPECT_EQ(copy.m_full_dx, 200);
  EXPECT_EQ(copy.m_aoi, (AOI{0, 100, 0, 200}));
  EXPECT_EQ(copy.m_aoi_memstart, source->m_aoi_memstart);
  EXPECT_EQ(copy.m_aoi_memlinelen, lineLength);
  // The offset is the byte gap from the end of one line to the start of the next: 200 elements of
  // 2 bytes take up 400 of the line length.
  EXPECT_EQ(copy.m_full_offs, lineLength - 400);
  EXPECT_FALSE(copy.isAOISet());
  copy.line(99)[199] = 4321;
  EXPECT_EQ(source->line(99)[199], 4321);

  Tobel::MemLayout layout;
  // The layout describes the whole block, so it stays 1000 x 2000 although the source has an AOI
  // set.
  source->memLayout(layout);
  EXPECT_EQ(layout.memstart, source->m_full_memstart);
  EXPECT_EQ(layout.dy, 1000);
  EXPECT_EQ(layout.dx, 2000);
  EXPECT_EQ(layout.memlinelen, lineLength);

  source.reset();
  // The copy still holds the block, so destroying the source frees nothing; the single free comes
  // with copy.release() below.
  EXPECT_EQ(allocator.record().liveBlocks, 1);
  EXPECT_EQ(copy.line(99)[199], 4321);
  auto pointers = copy.getLinePointers();
  EXPECT_EQ(pointers[42], copy.line(42));
  copy.release();
  EXPECT_EQ(allocator.record().liveBlocks, 0);
  EXPECT_EQ(allocator.record().frees, 1);
}

TEST(MatrixView, BufferViewsCheckTheSizeAndNeverFree) {
  const int32_t lines = 4, columns = 6, offs = 4;
  // offs is padding in bytes, so a line has 6 + 4 / 2 = 8 elements or 16 bytes, and four lines
  // need exactly 64 bytes.
  std::vector<unsigned short> storage(lines * (columns + offs / 2));
  const uint64_t exact = storage.size() * sizeof(unsigned short);
  {
    matrix<unsigned short> m(lines, columns, MemBuffer{storage.data(), exact, offs});
    EXPECT_EQ(m.m_aoi_memlinelen, 16);
    // A null allocator marks memory that the matrix does not own; the vector remains responsible
    // for it.
    EXPECT_EQ(m.descriptor()->m_allocator, nullptr);
    EXPECT_EQ(m.descriptor()->m_layout.memlinelen, 16);
    m.line(3)[5] = 77;
    EXPECT_EQ(storage[3 * 8 + 5], 77);
    EXPECT_EQ(m.bytesAfterAOI(), 0);
  }
  matrix<unsigned short> m;
  EXPECT_EQ(thrownMessage([&] { m.map(lines, columns, MemBuffer{storage.data(), exact - 1, offs}); }),
            "Tobel::matrix<T>::map : failed, since buffer is to small (imgsize=64,bufsize=63)");
  expectEmpty(m);
  EXPECT_TRUE(m.map(0, 0, MemBuffer{storage.data(), 0, 0}));
  EXPECT_EQ(m.m_aoi, AOI());
  EXPECT_EQ(m.bytesAfterAOI(), 0);
  // Negative padding makes lines overlap: the last one reaches past lines * length.
  EXPECT_EQ(thrownMessage([&] { m.map(4, 6, MemBuffer{storage.data(), 4 * 10, -2}); }),
            "Tobel::matrix<T>::map : failed, since buffer is to small (imgsize=40,bufsize=40)");
  // The size is computed with its sign: -2 lines of 12 bytes give -24, which is refused although
  // it is smaller than the buffer.
  EXPECT_EQ(thrownMessage([&] { m.map(-2, 6, MemBuffer{storage.data(), exact, 0}); }),
            "Tobel::matrix<T>::map : failed, since buffer is to small (imgsize=-24,bufsize=64)");
  std::vector<char> big(16);
  // A line of 2^30 elements of 2 bytes takes 2^31 bytes, one more than int32_t can hold. The
  // claimed buffer size is the largest uint64_t, so the buffer cannot be found too small and the
  // line length must be what is refused.
  EXPECT_NE(thrownMessage([&] { m.map(2, INT32_MAX / 2 + 1, MemBuffer{big.data(), ~uint64_t{0}, 0}); })
                .find("exceeds 2^31-1 bytes"),
            std::string::npos);
}

TEST(MatrixView, MapOntoAnAoiChecksTheRectangle) {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<int> source(10, 20, Alignment(), allocator);
  matrix<int> view;
  EXPECT_TRUE(view.map(source, AOI{0, 10, 0, 20}));
  struct Case {
    AOI aoi;
    const char* text;
  };
  // The cases exceed the right or lower edge, start before line or column 0, or have no lines. In
  // the last one offset plus length, 2147483647 + 2, does not fit in int32_t, so a bounds check
  // that wrapped around would accept it.
  const Case refused[] = {
      {{0, 10, 1, 20}, "[0:10][1:20]"}, {{0, 11, 0, 20}, "[0:11][0:20]"}, {{-1, 2, 0, 2}, "[-1:2][0:2]"},
      {{0, 2, -1, 2}, "[0:2][-1:2]"},   {{0, 0, 0, 2}, "[0:0][0:2]"},     {{5, 2, INT32_MAX, 2}, "[5:2][2147483647:2]"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(thrownMessage([&] { view.map(source, c.aoi); }),
              std::string("map: AOI ") + c.text + " is empty or outside of matrix of size 20x10");
    // The view was mapped onto the whole source before the loop, so the first refusal also shows
    // that an earlier mapping is dropped, not kept.
    expectEmpty(view);
  }
  matrix<int> empty;
  EXPECT_EQ(thrownMessage([&] { view.map(empty, AOI{0, 1, 0, 1}); }),
            "map: AOI [0:1][0:1] is empty or outside of matrix of size 0x0");

  // A view of a view adds the offsets; writes go both ways.
  matrix<int> outer(source, AOI{2, 6, 3, 12});
  matrix<int> inner = outer.view(1, 2, 4, 5);
  // Lines add up to 2 + 1 = 3 and columns to 3 + 4 = 7. Element (1, 4) of the inner view is
  // therefore element (4, 11) of the source.
  EXPECT_EQ(inner.m_aoi_memstart, source.line(3) + 7);
  EXPECT_EQ(inner.m_aoi_memlinelen, source.m_aoi_memlinelen);
  EXPECT_EQ(inner.m_aoi_offs, source.m_aoi_memlinelen - 5 * 4);
  inner.line(1)[4] = -5;
  EXPECT_EQ(source.line(4)[11], -5);
  source.line(3)[7] = 8;
  EXPECT_EQ(inner.line(0)[0], 8);
}

TEST(MatrixView, CentredAoiIsLoggedBeforeMapping) {
  TestSupport::LogCapture log;
  Kova::Memory::StandardMemAllocator allocator;
  matrix<unsigned char> m(5, 5, Alignment(), allocator);
  matrix<unsigned char> centre = m.caoi(2, 2);
  EXPECT_EQ(centre.m_aoi_memstart, m.line(1) + 1);
  EXPECT_EQ(log.count("matrix<T>::caoi(2,2) on image size 5x5 -> AOI [1:2][1:2]"), 1);
  // The offset is half the difference, truncated towards zero: (5 - 2) / 2 = 1 and (5 - 6) / 2 =
  // 0.
  EXPECT_EQ(thrownMessage([&] { m.caoi(6, 2); }), "map: AOI [0:6][1:2] is empty or outside of matrix of size 5x5");
  // Half of 5 + 2147483648 is 1073741826, a value reached only if the difference is taken in more
  // than 32 bits.
  EXPECT_EQ(thrownMessage([&] { m.caoi(INT32_MIN, 2); }),
            "map: AOI [1073741826:-2147483648][1:2] is empty or outside of matrix of size 5x5");
  EXPECT_EQ(log.count("matrix<T>::caoi(6,2) on image size 5x5 -> AOI [0:6][1:2]"), 1);
}

TEST(MatrixView, SelfMappingAndSelfAssignmentKeepTheElements) {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<short> m(6, 8, Alignment(), allocator);
  m.line(5)[7] = 57;
  m.line(2)[3] = 23;
  // m is the only holder of its block, so an assignment that released the old block first would
  // lose the elements.
  m = m;
  EXPECT_EQ(m.m_full_dx, 8);
  EXPECT_TRUE(m.map(m));
  EXPECT_EQ(m.line(5)[7], 57);
  EXPECT_TRUE(m.map(m, AOI{2, 3, 3, 4}));
  EXPECT_EQ(m.m_full_dx, 4);
  EXPECT_EQ(m.line(0)[0], 23);
}

TEST(MatrixView, AoiQueries) {
  Kova::Memory::StandardMemAllocator allocator;
  // 10 lines of 100 bytes; (1,4,6,1,0) gives 108-byte lines of which 6 are
  // padding and 11 lines in the block.
  matrix<unsigned char> m(10, 100, Alignment(1, 4, 6, 1, 0), allocator);
  ASSERT_EQ(m.m_aoi_memlinelen, 108);
  EXPECT_EQ(m.bytesAfterAOI(), 108);
  EXPECT_EQ(m.linesAfterAOI(), 1);
  m.setAOI(AOI{2, 3, 10, 50});
  EXPECT_EQ(m.aoiLineLen(), 108);
  // Six of the eleven lines start after the AOI's last one, and the start column takes 10 bytes
  // off: 648 - 10 = 638.
  EXPECT_EQ(m.bytesAfterAOI(), 108 * 6 - 10);
  // 98 bytes remain after five lines: enough for a line without its 58 padding bytes.
  EXPECT_EQ(m.linesAfterAOI(), 6);
  // With 0 only full line lengths count: 638 / 108 = 5. A negative argument gives the same result.
  EXPECT_EQ(m.linesAfterAOI(0), 5);
  EXPECT_EQ(m.linesAfterAOI(INT32_MIN), 5);
  EXPECT_EQ(m.elementsAfterAOI(), 108u * 6 - 10);
  EXPECT_TRUE(m.isInsideAOI(0, 0));
  // The arguments are line and column relative to the AOI, so the first values outside are its own
  // extents, 3 and 50.
  EXPECT_FALSE(m.isInsideAOI(0, 50));
  EXPECT_FALSE(m.isInsideAOI(3, 0));
  EXPECT_FALSE(m.isInsideAOI(-1, 0));
  m.resetAOI();
  EXPECT_EQ(m.m_aoi, (AOI{0, 10, 0, 100}));
  EXPECT_EQ(m.m_aoi_memlinelen, 108);
  EXPECT_EQ(m.m_aoi_memstart, m.m_full_memstart);
}

TEST(MatrixView, ViewsDroppedOnSeveralThreadsFreeTheBlockOnce) {
  TestAllocator allocator;
  std::vector<std::thread> threads;
  {
    matrix<float> source(64, 64, Alignment(), allocator);
    for (int t = 0; t < 4; ++t) {
      // The capture copies the view before the thread starts, so source may go out of scope while
      // the threads are still running.
      threads.emplace_back([view = matrix<float>(source), t]() mutable {
        for (int i = 0; i < 1000; ++i) {
          matrix<float> part = view.view(t, 8, i % 32, 16);
          part.line(0)[0] = static_cast<float>(i);
        }
        view.release();
      });
    }
  }
  // The counters are final only after every thread has dropped its view.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(allocator.record().liveBlocks, 0);
  EXPECT_EQ(allocator.record().frees, 1);
}
