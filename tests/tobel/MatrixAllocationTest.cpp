/*
 * Checks how a matrix obtains, lays out, keeps and gives up its memory block. An Alignment turns
 * the size in elements into a line stride, a number of lines and a block size. An allocator
 * supplies the block, and TestAllocator records the requests or refuses them, so that the tests
 * can see when memory is asked for and when it is released. Constructors, initialize and
 * adjustOrThrow report failure by throwing, whereas adjust returns an ErrorValue for a refused
 * size change or a failed allocation. Sizes are passed as lines, then columns, but messages print
 * columns x lines.
 */
#include <gtest/gtest.h>

#include <Imath/half.h>

#include <climits>
#include <cstring>

#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "tobel/Alignment.h"
#include "tobel/MatrixMemDescriptor.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/matrix.h"
#include "TestAllocator.h"

using Tobel::Alignment;
using Tobel::AOI;
using Tobel::matrix;

namespace {

// One size and alignment with the layout expected for it. bps is the distance in bytes from one
// line to the next, offs the part of it that carries no elements, and lines includes the spare
// lines below the image.
struct LayoutCase {
  int elemSize;
  int32_t dx, dy;
  Alignment align;
  int32_t bps, offs, lines;
  uint64_t blockBytes;
};

template <class T>
void checkLayout(const LayoutCase& c) {
  SCOPED_TRACE(testing::Message() << "S=" << sizeof(T) << " " << c.dx << "x" << c.dy << " " << c.align.toString());
  TestAllocator allocator;
  matrix<T> m(c.dy, c.dx, c.align, allocator);
  // An assertion rather than an expectation, because the next line reads the first entry.
  ASSERT_EQ(allocator.record().allocated.size(), 1u);
  EXPECT_EQ(allocator.record().allocated[0], c.blockBytes);
  EXPECT_EQ(m.m_aoi_memlinelen, c.bps);
  EXPECT_EQ(m.m_full_offs, c.offs);
  EXPECT_EQ(m.m_aoi_offs, c.offs);
  // The extra imagestart - 1 bytes let the first element move up to the next aligned address
  // wherever the block begins. For 1920x1080 shorts this is 3840 * 1089 + 63 = 4181823.
  EXPECT_EQ(static_cast<int64_t>(c.blockBytes), int64_t{c.bps} * c.lines + c.align.imagestart - 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m.m_full_memstart) % c.align.imagestart, 0u);
  EXPECT_EQ(m.m_aoi, (AOI{0, c.dy, 0, c.dx}));
  const Tobel::MemLayout& layout = m.descriptor()->m_layout;
  EXPECT_EQ(layout.memstart, m.m_full_memstart);
  EXPECT_EQ(layout.memlinelen, c.bps);
  EXPECT_EQ(layout.elemsize, sizeof(T));
  // Every line and the spare lines lie inside the block.
  const char* blockEnd = static_cast<char*>(m.descriptor()->m_mem) + c.blockBytes;
  // The last spare line must end within the block even after the start has been moved for
  // alignment.
  EXPECT_LE(reinterpret_cast<const char*>(m.line(c.lines - 1)) + c.bps, blockEnd);
}

}  // namespace

TEST(MatrixAllocation, LayoutOfTheWorkedExamples) {
  const Alignment image(64, 16, 0, 8, 1);
  const Alignment plain(1, 1, 0, 1, 0);
  // The strides follow from the bytes of a line, plus the larger of the padding and the remainder
  // to the scan line alignment, rounded up to that alignment. With 1921 shorts: 3842 bytes,
  // remainder 2, 3844 rounds up to 3856, so offs is 14. In the image cases the lines are dy + 1
  // rounded up to a multiple of 8, plus one: 1080 gives 1088 + 1 = 1089, and 1 gives 8 + 1 = 9.
  const LayoutCase cases[] = {
      {2, 1920, 1080, image, 3840, 0, 1089, 4181823},
      {2, 1921, 1080, image, 3856, 14, 1089, 3856 * 1089 + 63},
      {2, 1927, 1081, image, 3872, 18, 1089, 3872 * 1089 + 63},  // remainder 14 is added, not 2
      {2, 1, 1, image, 16, 14, 9, 207},
      {2, 100, 10, plain, 200, 0, 11, 2200},
      {4, 1920, 1080, image, 7680, 0, 1089, 8363583},
      {2, 384, 216, image, 768, 0, 225, 172863},
      {2, 4096, 2160, image, 8192, 0, 2169, 17768511},
      {2, 1005, 1080, image, 2032, 22, 1089, 2212911},
      {2, 1920, 1080, Alignment(64, 16, 6, 8, 1), 3856, 16, 1089, 4199247},
      {4, 3, 3, image, 32, 20, 9, 351},
      {2, 1920, 1080, plain, 3840, 0, 1081, 4151040},
      {8, 3, 5, image, 32, 8, 9, 351},
      {1, 16, 2, Alignment(32, 4, 3, 1, 0), 20, 4, 3, 91},  // padding 3 beats remainder 0
  };
  // The element type must be known at compile time, so the size in the table selects the
  // instantiation. A row with another elemSize would pass without being checked.
  for (const LayoutCase& c : cases) {
    if (c.elemSize == 1) checkLayout<unsigned char>(c);
    if (c.elemSize == 2) checkLayout<unsigned short>(c);
    if (c.elemSize == 4) checkLayout<float>(c);
    if (c.elemSize == 8) checkLayout<double>(c);
  }
}

template <class T>
class MatrixEveryType : public testing::Test {};
using ElementTypes = testing::Types<unsigned char, signed char, short, unsigned short, int, unsigned int, float, double,
                                    Imath::half, long long, unsigned long long>;
TYPED_TEST_SUITE(MatrixEveryType, ElementTypes);

TYPED_TEST(MatrixEveryType, AllocatesAlignedLinesAndViewsShareThem) {
  using T = TypeParam;
  Kova::Memory::StandardMemAllocator allocator;
  matrix<T> m(7, 13, Alignment(), allocator);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m.m_full_memstart) % 64, 0u);
  EXPECT_EQ(m.m_aoi_memlinelen % 16, 0);
  EXPECT_GE(m.m_aoi_memlinelen, static_cast<int32_t>(13 * sizeof(T)));
  EXPECT_GE(m.linesAfterAOI(), 1);  // at least the spare line
  // The largest value is 6 + 12 = 18, which every listed type, half included, holds exactly.
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 13; ++x) m.line(y)[x] = T(static_cast<float>(y + x));
  // The arguments are first line, line count, first column, column count. Element (0, 0) of the
  // view is therefore (2, 4) of the matrix, with value 6, and element (2, 4) of the view is (4, 8)
  // of the matrix.
  matrix<T> part = m.view(2, 3, 4, 5);
  EXPECT_EQ(static_cast<float>(part.line(0)[0]), 6.0f);
  part.line(2)[4] = T(99.0f);
  EXPECT_EQ(static_cast<float>(m.line(4)[8]), 99.0f);
  // The size is unchanged, so adjust succeeds without a new block, and the value written through
  // the view survives.
  EXPECT_EQ(m.adjust(7, 13, Alignment(1, 1, 0, 1, 0), allocator).isError, 0);
  EXPECT_EQ(static_cast<float>(m.line(4)[8]), 99.0f);
}

TEST(MatrixAllocation, InitializeFailuresCarryTheContextAndAreLoggedOnce) {
  TestSupport::LogCapture log;
  Kova::Memory::StandardMemAllocator standard;
  matrix<unsigned short> m;
  try {
    // Scan lines aligned to 3 bytes lead to a stride of 5, which is no whole number of 2-byte
    // elements. Lines could then not start on an element, so the size is refused.
    m.initialize(1, 2, Alignment(1, 3, 0, 1, 0), standard);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message,
              "Failed to initialize matrix of size 2x1 (alignment=(1,3,0,1,0),allocator=KovaMem::StandardMemAllocator)"
              "\n  - bps is not a multiple of pixel size (bps=5, sizeof(T)=2");
  }
  // Counted before the later failures in this test, which would write log entries of their own.
  EXPECT_EQ(log.count("VendiIP::matrix<T>::initialize() : Failed to initialize matrix of size 2x1"), 1);

  TestAllocator refusing;
  refusing.record().mode = TestAllocator::Mode::ReportFailure;
  try {
    // The 220 bytes in the message are 10 shorts = 20 bytes a line, times 10 lines and one spare
    // line.
    m.initialize(10, 10, Alignment(1, 1, 0, 1, 0), refusing);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message,
              "Failed to initialize matrix of size 10x10 (alignment=(1,1,0,1,0),allocator=TestAllocator)"
              "\n  - failed to allocate memory: test allocator refuses 220 bytes");
  }

  // Gives the matrix a real block first, so that the checks at the end show a failed initialize
  // emptying it instead of leaving the old size behind.
  m.initialize(2, 2, Alignment(), standard);
  try {
    m.initialize(0, 100, Alignment(), standard);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message.rfind("Failed to initialize matrix of size 100x0", 0), 0u);
    EXPECT_NE(error.message.find("\n  - called with invalid image size 100x0"), std::string::npos);
  }
  EXPECT_EQ(m.m_full_dx, 0);
  EXPECT_EQ(m.m_aoi_memstart, nullptr);
  EXPECT_EQ(m.m_aoi, AOI());
}

TEST(MatrixAllocation, SizesBeyondThirtyOneBitsFailBeforeAllocating) {
  struct Case {
    int32_t dy, dx;
    Alignment align;
  };
  // The sizes must be computed in more than 32 bits to be caught. In the third case the block
  // itself is small, 9 lines of 16 bytes, but 144 + INT32_MAX - 1 goes past the limit. In the
  // fourth the spare lines push the line count over it.
  const Case cases[] = {
      {4, INT32_MAX / 2 + 1, Alignment()},         // one line of more than 2^31 bytes
      {200000, 20000, Alignment()},                // block of 8 GB
      {1, 1, Alignment(INT32_MAX, 16, 0, 8, 1)},   // image start pushes the block over
      {INT32_MAX, 1, Alignment(1, 1, 0, INT32_MAX, INT32_MAX)},
  };
  for (const Case& c : cases) {
    TestAllocator allocator;
    matrix<unsigned short> m;
    try {
      m.initialize(c.dy, c.dx, c.align, allocator);
      ADD_FAILURE() << c.dx << "x" << c.dy << " was allocated";
    } catch (const ErrorValue& error) {
      const std::string expected = "allocating matrix of size " + std::to_string(c.dx) + "x" + std::to_string(c.dy) +
                                   " failed";
      EXPECT_NE(error.message.find("\n  - " + expected), std::string::npos) << error.message;
    }
    // An empty record shows that the size was rejected before the allocator handed out a block.
    EXPECT_TRUE(allocator.record().allocated.empty());
    EXPECT_EQ(m.m_full_dx, 0);
  }
}

TEST(MatrixAllocation, NegativeSpareLinesNeverShortenTheBlock) {
  TestAllocator allocator;
  // The negative line settings count as no spare lines: 10 lines of 16 bytes give 160. Were they
  // subtracted, the write to the last line below would leave the block.
  matrix<unsigned char> m(10, 16, Alignment(1, 1, 0, -3, -7), allocator);
  EXPECT_EQ(allocator.record().allocated.at(0), 160u);
  std::memset(m.line(9), 1, 16);
}

TEST(MatrixAllocation, ConstructorChecksTheAlignmentOnlyForRealSizes) {
  Kova::Memory::StandardMemAllocator allocator;
  Alignment broken;
  broken.scanlinestart = 0;
  // With no lines there is nothing to lay out, so the broken alignment passes unnoticed and the
  // matrix has no descriptor.
  matrix<short> empty(0, 5, broken, allocator);
  EXPECT_EQ(empty.m_full_dx, 0);
  EXPECT_EQ(empty.descriptor(), nullptr);
  try {
    matrix<short> m(5, 5, broken, allocator);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "invalid alignment ((64,0,0,8,1)): scanlinestart shall _not_ be < 1!");
  }
  // An adjust call copies the alignment at the call: thrown, not returned.
  matrix<short> m;
  EXPECT_THROW(m.adjust(5, 5, broken, allocator), ErrorValue);
}

TEST(MatrixAllocation, AdjustKeepsRefusesOrReallocates) {
  TestAllocator allocator;
  matrix<unsigned short> m(20, 30, Alignment(), allocator);
  m.line(3)[4] = 1234;
  unsigned short* first = m.m_full_memstart;

  // The same size with another alignment keeps block and contents.
  EXPECT_EQ(m.adjust(20, 30, Alignment(1, 1, 0, 1, 0), allocator).isError, 0);
  EXPECT_EQ(m.m_full_memstart, first);
  EXPECT_EQ(m.line(3)[4], 1234);
  EXPECT_EQ(allocator.record().allocated.size(), 1u);

  m.setAOI(AOI{1, 5, 1, 5});
  // A new size would leave the AOI without meaning, so adjust reports an error and touches neither
  // AOI nor block until resetAOI is called.
  ErrorValue refused = m.adjust(40, 40, Alignment(), allocator);
  EXPECT_EQ(refused.message, "can't adjust matrix size while AOI is set");
  EXPECT_EQ(m.m_aoi, (AOI{1, 5, 1, 5}));
  try {
    // The same refusal as above, but thrown, with a line naming the caller put in front of the
    // message.
    m.adjustOrThrow(40, 40, Alignment(), allocator);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "called by VendiMatrix:231\n  - can't adjust matrix size while AOI is set");
  }
  m.resetAOI();
  EXPECT_TRUE(m.adjustOrThrow(40, 40, Alignment(), allocator));
  EXPECT_EQ(m.m_full_dx, 40);
  EXPECT_EQ(allocator.record().liveBlocks, 1);  // the old block went with its last share

  // Adjusting to an empty size is a success that releases the block, and repeating it on the empty
  // matrix is harmless.
  EXPECT_EQ(m.adjust(0, 40, Alignment(), allocator).isError, 0);
  EXPECT_EQ(m.descriptor(), nullptr);
  EXPECT_EQ(m.m_full_dx, 0);
  EXPECT_EQ(allocator.record().liveBlocks, 0);
  EXPECT_EQ(m.adjust(0, 0, Alignment(), allocator).isError, 0);
  // Just the 20x30 and 40x40 blocks were requested. Keeping the size, being refused and going
  // empty ask for no memory.
  EXPECT_EQ(allocator.record().allocated.size(), 2u);
}

TEST(MatrixAllocation, FailedAdjustReturnsTheChainAndLeavesTheMatrixEmpty) {
  TestAllocator allocator;
  matrix<float> m(4, 4, Alignment(), allocator);
  allocator.record().mode = TestAllocator::Mode::ReportFailure;
  // The old 4x4 block is gone after the failure, as the zero live blocks show. A caller can't fall
  // back on the former contents when adjust reports an error.
  ErrorValue result = m.adjust(8, 8, Alignment(), allocator);
  EXPECT_EQ(result.isError, 1);
  EXPECT_EQ(result.message.rfind("Failed to initialize matrix of size 8x8 (alignment=(64,16,0,8,1),allocator=TestAllocator)", 0),
            0u);
  EXPECT_EQ(m.m_full_dx, 0);
  EXPECT_EQ(allocator.record().liveBlocks, 0);
}
