/*
 * Tests how an image gets, keeps and loses its plane memory when its size or alignment is
 * adjusted. A recording allocator shows which blocks were requested and how many are still live,
 * and a log capture shows what was reported. The cases run from alignment checks and text forms
 * through reuse and reallocation to empty sizes, refused alignments, failed allocations and shared
 * planes. Two forms of the call are compared: tryAdjust returns its error, adjust throws it.
 */
#include <gtest/gtest.h>

#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "support/ThrownMessage.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"
#include "TestAllocator.h"

using Tobel::Alignment;
using Tobel::AOI;
using Tobel::COI;
using Tobel::img;
using Tobel::ImgSize;

using TestSupport::thrownMessage;

namespace {

// Has the same values as a default-constructed Alignment, so either can stand for the other in the
// tests.
const Alignment kImage(64, 16, 0, 8, 1);
const char* const kStandardName = "KovaMem::StandardMemAllocator";

}  // namespace

TEST(ImgAlignment, ConstructionAndCopyChecks) {
  EXPECT_EQ(Alignment().toString(), "(64,16,0,8,1)");
  EXPECT_EQ(Alignment::libraryDefault().toString(), "(1,1,0,1,0)");
  // Only the first two values have a lower limit, which is 1; the other three may be negative.
  EXPECT_EQ(Alignment(1, 1, -5, -3, -7).toString(), "(1,1,-5,-3,-7)");
  struct Case {
    int32_t imagestart, scanlinestart;
    const char* message;
  };
  // With both values at 0 the message is about scanlinestart, so that one is tested before
  // imagestart.
  const Case refused[] = {
      {64, 0, "invalid alignment: scanlinestart shall _not_ be < 1! (is 0)"},
      {0, 0, "invalid alignment: scanlinestart shall _not_ be < 1! (is 0)"},
      {0, 16, "invalid alignment: imagestart shall _not_ be < 1! (is 0)"},
      {-3, 16, "invalid alignment: imagestart shall _not_ be < 1! (is -3)"},
  };
  for (const Case& c : refused)
    EXPECT_EQ(thrownMessage([&] { Alignment(c.imagestart, c.scanlinestart, 0, 8, 1); }), c.message);

  // The fields can be changed after construction, which gets round the constructor's check.
  // Copying and assigning therefore have to check again, and their text includes the whole
  // alignment.
  Alignment broken;
  broken.scanlinestart = 0;
  EXPECT_EQ(thrownMessage([&] { Alignment copy(broken); }),
            "invalid alignment ((64,0,0,8,1)): scanlinestart shall _not_ be < 1!");
  broken.scanlinestart = 16;
  broken.imagestart = 0;
  Alignment target(1, 1, 0, 1, 0);
  EXPECT_EQ(thrownMessage([&] { target = broken; }), "invalid alignment ((0,16,0,8,1)): imagestart shall _not_ be < 1!");
  // The assignment must throw before it changes a field of the target.
  EXPECT_EQ(target.toString(), "(1,1,0,1,0)");
  EXPECT_TRUE(target != Alignment());
  EXPECT_FALSE(Alignment() != kImage);
}

TEST(ImgAlignment, TextForms) {
  EXPECT_EQ((AOI{0, 1080, 0, 1920}).toString(), "[0:1080][0:1920]");
  EXPECT_EQ((AOI{-1, 2, 3, -4}).toString(), "[-1:2][3:-4]");
  EXPECT_EQ((COI{1, 2}).toString(), "[1:2]");
  // The size is set up as colours, lines, columns but printed as colours, columns, lines: {3,
  // 1080, 1920} reads [3][1920][1080].
  EXPECT_EQ((ImgSize{3, 1080, 1920}).toString(), "[3][1920][1080]");
  EXPECT_EQ(img<unsigned short>().size().toString(), "[0][0][0]");
}

TEST(ImgAdjust, AllocatesOneAlignedBlockPerPlaneAndRepeatsForFree) {
  TestSupport::LogCapture log;
  TestAllocator allocator;
  img<unsigned short> image;
  EXPECT_EQ(image.dc(), 0);
  EXPECT_EQ(image.alignment().toString(), "(1,1,0,1,0)");
  image.adjust(3, 1080, 1920, kImage, allocator);
  // A line takes 1920 * 2 = 3840 bytes and 4181823 is 1089 * 3840 + 63, so there are lines beyond
  // the 1080 visible ones. The 63 bytes are what moving a start up to the next multiple of 64 can
  // cost.
  EXPECT_EQ(allocator.record().allocated, (std::vector<uint64_t>{4181823, 4181823, 4181823}));
  EXPECT_EQ(image.size().toString(), "[3][1920][1080]");
  EXPECT_EQ(image.aoi(), (AOI{0, 1080, 0, 1920}));
  EXPECT_EQ(image.alignment().toString(), "(64,16,0,8,1)");
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(image[c].m_aoi_memlinelen, 3840);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image[c].m_full_memstart) % 64, 0u);
  }
  // Remembered to show that the repeated calls below keep the same memory.
  unsigned short* first = image[0].m_full_memstart;

  TestAllocator other;
  image.adjust(3, 1080, 1920, kImage, allocator);
  // Size and alignment match what the image has, so the different allocator does not matter and is
  // not asked for anything.
  image.adjust(3, 1080, 1920, Alignment(), other);
  EXPECT_EQ(allocator.record().allocated.size(), 3u);
  EXPECT_TRUE(other.record().allocated.empty());
  EXPECT_EQ(image[0].m_full_memstart, first);
  EXPECT_TRUE(log.entries().empty());

  // The same size with another alignment does need new planes. 4151040 is 1081 * 3840 with no
  // bytes added for alignment, and three live blocks mean that the old planes were given back.
  image.adjust(3, 1080, 1920, Alignment::libraryDefault(), allocator);
  EXPECT_EQ(allocator.record().allocated.size(), 6u);
  EXPECT_EQ(allocator.record().allocated.back(), 4151040u);
  EXPECT_EQ(allocator.record().liveBlocks, 3);
}

TEST(ImgAdjust, CapacityWarningWhenTheImageOnceHadMoreColours) {
  TestSupport::LogCapture log;
  Kova::Memory::StandardMemAllocator allocator;
  // Starts with four colours so that the later three leave one unused place. Going back to four
  // fits the capacity and adds no second warning.
  img<float> image(4, 2, 2, kImage, allocator);
  image.adjust(3, 2, 2, kImage, allocator);
  EXPECT_EQ(log.count("WAR: performance warning in map(dc,dy,dx,align,alloc): img(3) capacity = 4"), 1);
  image.adjust(4, 2, 2, kImage, allocator);
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST(ImgAdjust, EmptySizesEmptyTheImage) {
  TestAllocator allocator;
  img<unsigned char> image(3, 4, 4, kImage, allocator);
  // One dimension of 0 empties the image altogether: the colour count drops to 0 as well and the
  // planes are freed.
  image.adjust(3, 0, 1920, kImage, allocator);
  EXPECT_EQ(image.dc(), 0);
  EXPECT_EQ(allocator.record().liveBlocks, 0);
  image.adjust(3, 4, 4, kImage, allocator);
  image.adjust(0, 0, 0, kImage, allocator);
  EXPECT_EQ(image.size().toString(), "[0][0][0]");
  EXPECT_EQ(image.alignment().toString(), "(1,1,0,1,0)");
  image.adjust(0, 0, 0, kImage, allocator);
  // Three blocks from the constructor and three from the one adjust with a real size; the empty
  // sizes request nothing.
  EXPECT_EQ(allocator.record().allocated.size(), 6u);
  img<unsigned char> none(0, 1080, 1920, kImage, allocator);
  EXPECT_EQ(none.alignment().toString(), "(1,1,0,1,0)");
}

TEST(ImgAdjust, InvalidAlignmentIsThrownWithTheAdjustLineOrReturnedAlone) {
  TestSupport::LogCapture log;
  Kova::Memory::StandardMemAllocator allocator;
  // Broken through its field, as the constructor would throw on these values.
  Alignment broken = kImage;
  broken.scanlinestart = 0;
  img<unsigned short> image(3, 10, 10, kImage, allocator);
  // The returned form gives the bare alignment message, logs nothing and leaves the image with its
  // three planes.
  ErrorValue returned = image.tryAdjust(3, 1080, 1920, broken, allocator);
  EXPECT_EQ(returned.message, "invalid alignment ((64,0,0,8,1)): scanlinestart shall _not_ be < 1!");
  EXPECT_EQ(image.dc(), 3);
  EXPECT_TRUE(log.entries().empty());

  EXPECT_EQ(thrownMessage([&] { image.adjust(3, 1080, 1920, broken, allocator); }),
            std::string("Failed to adjust image to 1920x1080x3 (alignment=(64,0,0,8,1) allocator=") + kStandardName +
                ")\n  - invalid alignment ((64,0,0,8,1)): scanlinestart shall _not_ be < 1!");
  // Unlike tryAdjust above, the throwing form has emptied the image by the time the exception
  // arrives.
  EXPECT_EQ(image.dc(), 0);
  EXPECT_EQ(log.count("::Failed to adjust image to 1920x1080x3"), 1);
}

TEST(ImgAdjust, PlaneAllocationFailureReportsEveryLevelAndKeepsNothing) {
  TestSupport::LogCapture log;
  TestAllocator allocator;
  // Two planes succeed and the third fails, so there is something to clean up.
  allocator.record().blocksBeforeFailure = 2;
  img<unsigned short> image;
  ErrorValue result = image.tryAdjust(3, 4, 8, kImage, allocator);
  // The message runs from the outermost step to the cause. The refused 207 bytes are 9 lines of 16
  // bytes plus 63 for the alignment. The text is compared in full, including the number after
  // VendiMatrix.
  EXPECT_EQ(result.message,
            "Failed to adjust image to 8x4x3 (alignment=(64,16,0,8,1) allocator=TestAllocator)"
            "\n  - Failed to initialize 8x4x3x image"
            "\n  - called by VendiMatrix:231"
            "\n  - Failed to initialize matrix of size 8x4 (alignment=(64,16,0,8,1),allocator=TestAllocator)"
            "\n  - failed to allocate memory: test allocator refuses 207 bytes");
  EXPECT_EQ(image.dc(), 0);
  // The two planes already allocated must be given back when the third one fails.
  EXPECT_EQ(allocator.record().liveBlocks, 0);
  EXPECT_EQ(log.count("ERR: VendiIP::matrix<T>::initialize() : Failed to initialize matrix"), 1);
  EXPECT_EQ(log.count("ERR: ::Failed to initialize 8x4x3x image"), 1);
  EXPECT_EQ(log.count("ERR: ::Failed to adjust image"), 1);
  EXPECT_EQ(log.entries().size(), 3u);
}

TEST(ImgAdjust, CraftedSizesFailCleanly) {
  TestAllocator allocator;
  img<unsigned short> image;
  // Given as colours, lines, columns. 100000 * 100000 pixels of 2 bytes are 20000000000 bytes, far
  // above what 32 bits hold, and a line of INT32_MAX pixels is too long for a signed 32-bit byte
  // count by itself.
  const int32_t sizes[][3] = {{3, 100000, 100000}, {1, 2, INT32_MAX}, {1, INT32_MAX, 2}};
  for (const auto& s : sizes) {
    ErrorValue result = image.tryAdjust(s[0], s[1], s[2], kImage, allocator);
    EXPECT_EQ(result.isError, 1);
    EXPECT_NE(result.message.find("allocating matrix of size"), std::string::npos);
  }
  // The sizes have to be refused before the allocator is asked, not by a failing allocation.
  EXPECT_TRUE(allocator.record().allocated.empty());
}

TEST(ImgAdjust, AdjustingAMappedImageAllocatesItsOwnPlanes) {
  Kova::Memory::StandardMemAllocator allocator;
  img<unsigned short> source(3, 8, 8, kImage, allocator);
  // The view shares the planes of its source and reports the alignment (1,1,0,1,0). Adjusting it
  // to just that changes nothing; only the stricter alignment makes it allocate planes of its own.
  img<unsigned short> view(source);
  EXPECT_EQ(view.alignment().toString(), "(1,1,0,1,0)");
  view.adjust(3, 8, 8, Alignment::libraryDefault(), allocator);
  EXPECT_EQ(view[1].m_full_memstart, source[1].m_full_memstart);
  view.adjust(3, 8, 8, kImage, allocator);
  EXPECT_NE(view[1].m_full_memstart, source[1].m_full_memstart);

  // The size of an image with a plane-wise AOI is the AOI's.
  source.setAOI(AOI{2, 4, 1, 5});
  unsigned short* start = source[0].m_aoi_memstart;
  source.adjust(3, 4, 5, kImage, allocator);
  EXPECT_EQ(source[0].m_aoi_memstart, start);
}

TEST(ImgAdjust, AdjustingWithTheImagesOwnAlignmentKeepsIt) {
  Kova::Memory::StandardMemAllocator allocator;
  img<unsigned char> image(1, 4, 4, kImage, allocator);
  // The alignment passed in belongs to the very image being rebuilt, so its values must outlast
  // the release of the old planes.
  image.adjust(2, 8, 8, image.alignment(), allocator);
  EXPECT_EQ(image.alignment().toString(), "(64,16,0,8,1)");
  // Eight one-byte pixels are padded to 16 bytes, which shows that the scan line alignment is
  // still in force.
  EXPECT_EQ(image[1].m_aoi_memlinelen, 16);
}
