/*
 * Tests copying pixels between images: whole images, copies at an offset, copies with limits, and
 * duplicates that first adjust the target. Sources carry a number in each pixel that tells its
 * plane, line and column, and targets are filled with one value, so a misplaced, missing or
 * surplus write can be seen. Refused copies are checked by their exact text. The last test also
 * uses the recording allocator and the log capture to follow memory and error reports.
 */
#include <gtest/gtest.h>

#include <Imath/half.h>

#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "support/ThrownMessage.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"
#include "TestAllocator.h"

using Tobel::Alignment;
using Tobel::AOI;
using Tobel::img;

using TestSupport::thrownMessage;

namespace {

const Alignment kCopyImage(64, 16, 0, 8, 1);

// Pixel (c, y, x) = c * 10000 + y * 100 + x.
template <class T>
img<T> numbered(int32_t dc, int32_t dy, int32_t dx) {
  Kova::Memory::StandardMemAllocator allocator;
  img<T> image(dc, dy, dx, kCopyImage, allocator);
  // Numbers stay distinct while lines and columns do not exceed 100. The largest image used here,
  // 3 by 10 by 20, ends at 20919, which fits 16 bits.
  for (int32_t c = 0; c < dc; ++c)
    for (int32_t y = 0; y < dy; ++y)
      for (int32_t x = 0; x < dx; ++x) image[c].line(y)[x] = static_cast<T>(c * 10000 + y * 100 + x);
  return image;
}

template <class T>
img<T> filled(int32_t dc, int32_t dy, int32_t dx, T value) {
  Kova::Memory::StandardMemAllocator allocator;
  img<T> image(dc, dy, dx, kCopyImage, allocator);
  image.fill(value);
  return image;
}

}  // namespace

TEST(ImgCopy, PlainCopyNeedsEqualSizes) {
  img<unsigned short> none1, none2;
  // Two empty images have equal sizes, so this copy is allowed and does nothing.
  none1.copy(none2);
  img<unsigned short> source = numbered<unsigned short>(3, 4, 5);
  // The target's size comes first in the text, then the source's.
  EXPECT_EQ(thrownMessage([&] { none1.copy(source); }),
            "img<T>::copy(img): images differ in size: [0][0][0] != [3][4][5]");
  img<unsigned short> narrow = filled<unsigned short>(3, 4, 4, 9);
  EXPECT_EQ(thrownMessage([&] { narrow.copy(source); }),
            "img<T>::copy(img): images differ in size: [3][4][4] != [3][4][5]");
  // The sizes are compared before a pixel is written.
  EXPECT_EQ(narrow[0].line(0)[0], 9);

  img<double> wide = filled<double>(3, 4, 5, 0.0);
  wide.copy(source);
  EXPECT_EQ(wide[2].line(3)[4], 20304.0);
  // The largest 32-bit value is exact in a double but would be rounded in a float and turn
  // negative in a signed int, so a detour through either would show.
  img<unsigned int> big = filled<unsigned int>(1, 1, 1, 4294967295u);
  img<double> exact = filled<double>(1, 1, 1, 0.0);
  exact.copy(big);
  EXPECT_EQ(exact[0].line(0)[0], 4294967295.0);
  // The sign must survive the widening; read as unsigned, -7 would arrive as 249.
  img<short> fromSigned = filled<short>(1, 1, 1, 0);
  fromSigned.copy(filled<signed char>(1, 1, 1, -7));
  EXPECT_EQ(fromSigned[0].line(0)[0], -7);

  img<Imath::half> halves = filled<Imath::half>(2, 2, 2, Imath::half(0.333f));
  img<Imath::half> halfCopy = filled<Imath::half>(2, 2, 2, Imath::half(0.0f));
  halfCopy.copy(halves);
  // Compares the stored bits, so a copy between equal types has to be exact.
  EXPECT_EQ(halfCopy[1].line(1)[1].bits(), Imath::half(0.333f).bits());
}

TEST(ImgCopy, CopyIntoAViewOfItselfTouchesNothing) {
  img<unsigned short> image = numbered<unsigned short>(2, 3, 3);
  // Both images refer to the same planes, so source and target are the same memory.
  img<unsigned short> view(image);
  view.copy(image);
  EXPECT_EQ(image[1].line(2)[2], 10202);
}

TEST(ImgCopy, OffsetCopyPlacesAndClips) {
  img<unsigned short> source = numbered<unsigned short>(3, 10, 20);
  // One column narrower than the source, so even the copy at offset 0 has to drop column 19.
  img<unsigned short> destination = filled<unsigned short>(3, 10, 19, 7);
  destination.copy(source, 0, 0);
  EXPECT_EQ(destination[2].line(9)[18], 20918);

  destination.fill(7);
  destination.copy(source, 4, 5);
  EXPECT_EQ(destination[1].line(3)[18], 7);
  EXPECT_EQ(destination[1].line(4)[4], 7);
  // The offset is given as lines, then columns: source pixel (0, 0) lands on (4, 5). The last
  // target pixel (9, 18) so receives (5, 13), which is 10513 in plane 1.
  EXPECT_EQ(destination[1].line(4)[5], 10000);
  EXPECT_EQ(destination[1].line(9)[18], 10513);

  // A negative offset cuts the source's first lines and columns.
  destination.fill(7);
  destination.copy(source, -2, -3);
  EXPECT_EQ(destination[0].line(0)[0], 203);
  EXPECT_EQ(destination[0].line(7)[16], 919);
  EXPECT_EQ(destination[0].line(8)[0], 7);
  EXPECT_EQ(destination[0].line(0)[17], 7);

  destination.fill(7);
  // An offset equal to the target's height or width leaves no overlap. That is no error, it just
  // writes nothing.
  destination.copy(source, 10, 0);
  destination.copy(source, 0, 19);
  EXPECT_EQ(destination[0].line(9)[18], 7);

  img<double> doubles = filled<double>(3, 10, 19, 0.0);
  doubles.copy(source, 1, 1);
  EXPECT_EQ(doubles[2].line(1)[1], 20000.0);

  img<unsigned short> two = numbered<unsigned short>(2, 10, 20);
  // Positions are clipped but colour counts are not: two planes into three is refused.
  EXPECT_EQ(thrownMessage([&] { destination.copy(two, 1, 2); }),
            "[2][10][20] cannot be copied in [3][10][19] @ offset (1,2)");
}

TEST(ImgCopy, LimitedCopy) {
  img<unsigned short> source = filled<unsigned short>(1, 1, 3, 0);
  source[0].line(0)[0] = 5000;
  source[0].line(0)[1] = 10;
  source[0].line(0)[2] = 500;
  img<unsigned short> destination = filled<unsigned short>(1, 1, 3, 0);
  destination.copy_limited(source, 0, 4095);
  EXPECT_EQ(destination[0].line(0)[0], 4095);
  EXPECT_EQ(destination[0].line(0)[1], 10);
  // Copies from the source again, so 5000 is now cut to 940 and 10 raised to 64, while 500 lies
  // inside the limits and passes through.
  destination.copy_limited(source, 64, 940);
  EXPECT_EQ(destination[0].line(0)[0], 940);
  EXPECT_EQ(destination[0].line(0)[1], 64);
  EXPECT_EQ(destination[0].line(0)[2], 500);
  img<unsigned int> wide = filled<unsigned int>(1, 1, 2, 70000u);
  EXPECT_EQ(thrownMessage([&] { destination.copy_limited(wide, 0, 10); }),
            "img<T>::copy_limited(img): images differ in size: [1][1][3] != [1][1][2]");
}

TEST(ImgCopy, DuplicateAdjustsThenCopies) {
  TestSupport::LogCapture log;
  TestAllocator allocator;
  img<unsigned short> source = numbered<unsigned short>(3, 5, 7);
  img<unsigned short> copy;
  copy.duplicate(source, kCopyImage, allocator);
  // Printed as colours, columns, lines, so 5 lines of 7 pixels read [3][7][5].
  EXPECT_EQ(copy.size().toString(), "[3][7][5]");
  EXPECT_EQ(copy[2].line(4)[6], 20406);
  EXPECT_NE(copy[2].m_aoi_memstart, source[2].m_aoi_memstart);
  copy.duplicate(source, kCopyImage, allocator);
  // The second duplicate finds size and alignment already right and reuses the three planes.
  EXPECT_EQ(allocator.record().allocated.size(), 3u);

  // Duplicating an image into itself with another layout keeps its pixels.
  copy.duplicate(copy, Alignment(1, 1, 0, 1, 0), allocator);
  EXPECT_EQ(copy.alignment().toString(), "(1,1,0,1,0)");
  // The new layout needs new planes, and source and target are one image, so the old pixels must
  // remain until they have been copied across.
  EXPECT_EQ(copy[1].line(3)[5], 10305);

  // From here on the allocator reports failures, so the adjust step inside duplicate fails.
  allocator.record().mode = TestAllocator::Mode::ReportFailure;
  img<unsigned short> other;
  const std::string message = thrownMessage([&] { other.duplicate(source, kCopyImage, allocator); });
  // rfind with position 0 only matches at the very start, so this fixes the first two levels of
  // the message and leaves the deeper ones open.
  EXPECT_EQ(message.rfind("Failed to duplicate image to 7x5x3 (alignment=(64,16,0,8,1) allocator=TestAllocator)"
                          "\n  - Failed to adjust image to 7x5x3",
                          0),
            0u);
  EXPECT_EQ(log.count("::Failed to duplicate image to 7x5x3"), 1);
}
