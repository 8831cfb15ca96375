/*
 * Exercises the three-plane and four-plane images and their containers: when planes get memory of
 * their own, when copies and views share it, and how operations spread over the planes.
 * numberPlanes gives pixels values that tell which plane, line and column a read came from.
 * Comparing memory start pointers separates shared planes from fresh ones. Error cases pin the
 * message caught by thrownMessage and then look at the planes again, because some calls refuse
 * before touching anything while others stop halfway.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/ThrownMessage.h"
#include "tobel/Alignment.h"
#include "tobel/VendiRGBImg.h"
#include "tobel/VendiRGBImgArray.h"
#include "tobel/VendiRGBImgTriple.h"
#include "tobel/VendiRGBIrImg.h"
#include "tobel/vec.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using TestSupport::thrownMessage;
using Tobel::Alignment;
using Tobel::AOI;
using Tobel::matrix;
using Tobel::MemBuffer;
using Tobel::VendiRGBImg;
using Tobel::VendiRGBImgArray;
using Tobel::VendiRGBImgTriple;
using Tobel::VendiRGBIrImg;

namespace {

const Alignment kAlign(64, 16, 0, 8, 1);

// Plane c of an image filled with c * 1000 + y * 10 + x.
template <class Image>
void numberPlanes(Image& image, int planes) {
  for (int c = 0; c < planes; ++c) {
    auto& p = image.plane(c);
    for (int32_t y = 0; y < p.m_aoi.dy; ++y)
      for (int32_t x = 0; x < p.m_aoi.dx; ++x) p.line(y)[x] = static_cast<unsigned short>(c * 1000 + y * 10 + x);
  }
}

}  // namespace

TEST(RGBImg, ConstructionSharesOrAllocatesPlanes) {
  // Sizes are given as lines, then columns. Zero lines make the whole image empty: no memory, and
  // the 5 columns become 0 as well.
  VendiRGBImg<unsigned short> empty(0, 5, kAlign);
  EXPECT_EQ(empty.R.m_full_memstart, nullptr);
  EXPECT_EQ(empty.B.m_aoi.dx, 0);

  VendiRGBImg<unsigned short> image(4, 6, kAlign);
  EXPECT_NE(image.R.m_full_memstart, image.G.m_full_memstart);
  numberPlanes(image, 3);
  // A copy shares the planes' memory, so a write through it shows up in the original.
  VendiRGBImg<unsigned short> copy(image);
  copy.G.line(1)[2] = 7;
  EXPECT_EQ(image.G.line(1)[2], 7);
  // The arguments are first line, line count, first column, column count. The corner of B is
  // therefore 2 * 1000 + 1 * 10 + 3 = 2013, and columns 3 to 5 just fit in the 6.
  const VendiRGBImg<unsigned short> sub = image.view(1, 2, 3, 3);
  EXPECT_EQ(sub.dy(), 2);
  EXPECT_EQ(sub.B.line(0)[0], 2013);
  EXPECT_EQ(thrownMessage([&] { image.view(0, 0, 0, 1); }),
            "map: AOI [0:0][0:1] is empty or outside of matrix of size 6x4");
  // Columns 4 to 6 overrun the width of 6. Position 0 from find means that the message starts with
  // this text.
  EXPECT_EQ(thrownMessage([&] { image.view(0, 1, 4, 3); }).find("map: AOI [0:1][4:3]"), 0u);
  EXPECT_EQ(image.caoi(2, 2).R.line(0)[0], 12);
  Alignment invalid;
  invalid.scanlinestart = 0;
  EXPECT_NE(thrownMessage([&] { VendiRGBImg<float>(2, 2, invalid); }).find("scanlinestart shall _not_ be < 1!"),
            std::string::npos);
}

TEST(RGBImg, OneBufferLayout) {
  std::vector<unsigned char> block(64, 0);
  // Three 2-byte pixels take 6 bytes and the line length is 8, so a plane of two lines needs 16
  // bytes and the planes start at 0, 16 and 32.
  VendiRGBImg<unsigned short> image(2, 3, MemBuffer{block.data(), 48, 2});
  EXPECT_EQ(reinterpret_cast<unsigned char*>(image.G.m_full_memstart) - block.data(), 16);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(image.B.m_full_memstart) - block.data(), 32);
  EXPECT_EQ(image.R.m_aoi_memlinelen, 8);
  // The sizes in the message are those of one plane: 47 bytes leave it 15 where it needs 16.
  EXPECT_EQ(thrownMessage([&] {
              VendiRGBImg<unsigned short>(2, 3, MemBuffer{block.data(), 47, 2});
            }),
            "Tobel::matrix<T>::map : failed, since buffer is to small (imgsize=16,bufsize=15)");

  // The IR plane follows B at 3 * 16 = 48, so four planes need the full 64 bytes.
  VendiRGBIrImg<unsigned short> withIr(2, 3, MemBuffer{block.data(), 64, 2});
  EXPECT_EQ(reinterpret_cast<unsigned char*>(withIr.IR.m_full_memstart) - block.data(), 48);
  EXPECT_THROW(VendiRGBIrImg<unsigned short>(2, 3, MemBuffer{block.data(), 63, 2}), ErrorValue);

  // Three images of three planes need 9 * 16 = 144 bytes.
  VendiRGBImgTriple triple(2, 3, MemBuffer{block.data(), 144, 2});
  EXPECT_EQ(thrownMessage([&] {
              triple.map(2, 3, MemBuffer{block.data(), 143, 2});
            }).find("Tobel::matrix<T>::map"),
            0u);
}

TEST(RGBImg, MapsCheckSizesFirst) {
  VendiRGBImg<int> image(2, 2, kAlign);
  image.set(1);
  const matrix<int> r = makeMatrix<int>(3, 4), g = makeMatrix<int>(3, 3), b = makeMatrix<int>(3, 4);
  EXPECT_EQ(thrownMessage([&] { image.map(r, g, b); }),
            "Failed: <InternErr>  VendiRGBImg::map() failed: different image sizes");
  // The narrower g is found before a plane is remapped, so the old pixels survive the refusal.
  EXPECT_EQ(image.G.line(1)[1], 1);
  // Mapping shares the memory of the matrices instead of copying pixels, and one matrix may serve
  // as two planes.
  ASSERT_TRUE(image.map(r, b, b));
  EXPECT_EQ(image.B.m_full_memstart, b.m_full_memstart);
}

TEST(RGBImg, AdjustKeepsOrReplacesPlanes) {
  VendiRGBImg<unsigned short> image(4, 6, kAlign);
  // Holds on to the first planes, to compare against after each adjust.
  const VendiRGBImg<unsigned short> copy(image);
  // An unchanged size keeps the memory even though a different alignment is asked for.
  ASSERT_TRUE(image.adjust(4, 6, Alignment(1, 1, 0, 1, 0)));
  EXPECT_EQ(image.G.m_full_memstart, copy.G.m_full_memstart);
  // A new size gives image new planes, while copy keeps the old ones with their 4 lines.
  ASSERT_TRUE(image.adjust(5, 6, kAlign));
  EXPECT_EQ(image.R.m_full_dy, 5);
  EXPECT_EQ(copy.R.m_full_dy, 4);

  // Planes are adjusted in the order R, G, B. The AOI on G stops the call after R has grown to 7
  // lines, so B stays at 5 and the image is left with unequal planes.
  image.G.setAOI(AOI{0, 1, 0, 1});
  EXPECT_EQ(thrownMessage([&] { image.adjust(7, 7, kAlign); }),
            "called by VendiMatrix:231\n  - can't adjust matrix size while AOI is set");
  EXPECT_EQ(image.R.m_full_dy, 7);
  EXPECT_EQ(image.B.m_full_dy, 5);
  // adjustRGB returns the failure as an ErrorValue where the member throws.
  EXPECT_EQ(Tobel::adjustRGB(image, 8, 8, kAlign).message,
            "can't adjust matrix size while AOI is set\n  (called by VendiMatrixIP:596)");
  image.G.resetAOI();
  ASSERT_FALSE(Tobel::adjustRGB(image, 0, 0, kAlign).isError);
  EXPECT_EQ(image.B.m_full_memstart, nullptr);
}

TEST(RGBImg, ConsistencyCheckGuardsSet) {
  VendiRGBImg<float> image(3, 3, kAlign);
  image.set(1.0f);
  // B now covers 2 lines against 3 in the others. The single-value set checks this first, so R
  // keeps 1.
  image.B.setAOI(AOI{0, 2, 0, 3});
  EXPECT_NE(thrownMessage([&] { image.set(5.0f); }).find("image sizes are inconsistent  : set"), std::string::npos);
  EXPECT_EQ(image.R.line(0)[0], 1.0f);
  EXPECT_NE(thrownMessage([&] { image.checkConsistency(nullptr); }).find("are inconsistent "), std::string::npos);
  image.set(2.0f, 3.0f, 4.0f);
  image.add(1.0f);
  EXPECT_EQ(image.B.line(1)[2], 5.0f);
  EXPECT_EQ(image.B.line(2)[2], 1.0f);
  image.B.resetAOI();
  EXPECT_TRUE(image.checkConsistency("x"));

  VendiRGBImg<unsigned char> dots(5, 5, kAlign);
  dots.set(0);
  dots.G.line(3)[1] = 4;
  // Each plane has two entries, line before column, so G is found at indices 2 and 3. A plane that
  // is zero throughout has no centre and gives NaN.
  const auto centre = dots.centroid();
  EXPECT_EQ(centre[2], 3.0);
  EXPECT_EQ(centre[3], 1.0);
  EXPECT_TRUE(std::isnan(centre[0]));
}

TEST(RGBImg, PlaneByPlaneOperations) {
  VendiRGBImg<unsigned short> image(2, 3, kAlign);
  numberPlanes(image, 3);
  image.swapBytes();
  // The pixel held 2012, which is 0x07DC.
  EXPECT_EQ(image.B.line(1)[2], 0xDC07);
  image.swapBytes();
  // A table for 16-bit pixels needs 65536 entries; the short one is refused before a pixel
  // changes.
  Tobel::vec<unsigned short> wrong(256);
  EXPECT_EQ(thrownMessage([&] { image.applyLUT(wrong); }),
            "matrix<T>::applyLUT : lut has length 256 , must have 65536");
  EXPECT_EQ(image.R.line(0)[1], 1);
  // Unsigned pixels wrap, so 0 - 1 becomes 65535.
  image -= 1;
  EXPECT_EQ(image.R.line(0)[0], 65535);
  // The AOI keeps one line of two pixels, 999 and 1000 after the subtraction; the other four
  // become 9.
  image.fillOutsideAOI(AOI{0, 1, 0, 2}, 9);
  EXPECT_EQ(elements(image.G), (std::vector<unsigned short>{999, 1000, 9, 9, 9, 9}));
  ASSERT_TRUE(image.setAOI(AOI{0, 2, 0, 2}));
  ASSERT_TRUE(image.resort32(2));
  image.resetAOI();
  EXPECT_EQ(elements(image.R), (std::vector<unsigned short>{65535, 0, 9, 9, 9, 9}));
  EXPECT_THROW(VendiRGBImg<float>(1, 1, kAlign).swapBytes(), ErrorValue);
}

TEST(RGBIrImg, ViewFollowsThePlanesAndOutlivesThem) {
  auto source = std::make_unique<VendiRGBIrImg<unsigned short>>(1080, 1920, kAlign);
  numberPlanes(*source, 4);
  VendiRGBIrImg<unsigned short> copy(*source);
  // Resizing gives source new planes, so the copy still sees the large ones.
  source->adjust(10, 10, kAlign);
  source.reset();
  // The copy's view shares the planes' memory: still valid after the source is gone.
  EXPECT_EQ(copy.rgb().G.line(1079)[1919], static_cast<unsigned short>(1000 + 10790 + 1919));
  copy.rgb().B.line(5)[5] = 1;
  EXPECT_EQ(copy.B.line(5)[5], 1);

  VendiRGBIrImg<unsigned short> assigned;
  assigned = copy;
  // Shrinking copy must leave assigned alone: its view belongs to its own planes and still reads 1
  // * 10 + 1 = 11.
  copy.adjust(2, 2, kAlign);
  EXPECT_EQ(assigned.rgb().R.line(1)[1], 11);
  EXPECT_EQ(copy.rgb().R.m_aoi.dx, 2);

  VendiRGBIrImg<unsigned short> sub(assigned, AOI{100, 20, 200, 30});
  EXPECT_EQ(sub.rgb().R.line(0)[0], sub.R.line(0)[0]);
  EXPECT_EQ(sub.rgb().R.m_aoi.dx, 30);
  // An image built from an AOI counts as a full one, so it can be adjusted; emptying it empties
  // the view too.
  sub.adjust(0, 0, kAlign);
  EXPECT_EQ(sub.rgb().R.m_aoi.dx, 0);
  EXPECT_EQ(sub.rgb().G.m_full_memstart, nullptr);
}

TEST(RGBIrImg, ViewNeverReachesPastASmallerPlane) {
  const matrix<float> big = makeMatrix<float>(4, 4), small = makeMatrix<float>(2, 2);
  EXPECT_EQ(thrownMessage([&] { VendiRGBIrImg<float>(big, small, big, big); }),
            "Failed: <InternErr>  VendiRGBImg::map() failed: different image sizes");
  VendiRGBIrImg<float> image(big, big, big, big);
  // This form returns false instead of throwing, and the planes stay as they were.
  EXPECT_FALSE(image.map(big, big, small, big));
  EXPECT_EQ(image.B.m_aoi.dx, 4);
  // Once G is smaller, rebuilding the view fails and leaves it empty, so no stale view can be
  // read.
  image.G.setAOI(AOI{0, 1, 0, 1});
  EXPECT_THROW(image.mapRGB(), ErrorValue);
  EXPECT_EQ(image.rgb().R.m_full_memstart, nullptr);

  VendiRGBImg<float> rgb(1080, 1920, kAlign);
  const matrix<float> ir = makeMatrix<float>(540, 960);
  VendiRGBIrImg<float> target(2, 2, kAlign);
  EXPECT_EQ(thrownMessage([&] { target.map(rgb, ir); }),
            "Failed: <InternErr>  VendiRGBIrImg::map(RGB,IR) failed - RGB/IR sizes differ RGB=1920x1080,IR=960x540");
  // The size check comes before the mapping, so target keeps its own planes.
  EXPECT_EQ(target.R.m_full_dx, 2);
  ASSERT_TRUE(target.map(rgb, makeMatrix<float>(1080, 1920)));
  EXPECT_EQ(target.rgb().R.m_full_memstart, rgb.R.m_full_memstart);
}

TEST(RGBIrImg, AdjustFormsAndPlaneOperations) {
  VendiRGBIrImg<int> image(3, 3, kAlign);
  image.G.setAOI(AOI{0, 1, 0, 1});
  // R is already 4 wide when G refuses, so the view is emptied until a later adjust makes the
  // planes equal again.
  const ErrorValue reported = image.tryAdjust(4, 4, kAlign);
  EXPECT_EQ(reported.message, "can't adjust matrix size while AOI is set\n  (called by VendiMatrixIP:996)");
  EXPECT_EQ(image.R.m_full_dx, 4);
  EXPECT_EQ(image.rgb().R.m_full_memstart, nullptr);
  image.G.resetAOI();
  EXPECT_FALSE(image.tryAdjust(3, 3, kAlign).isError);
  EXPECT_EQ(image.rgb().G.m_full_memstart, image.G.m_full_memstart);

  image.set(1);
  image.add(2);
  EXPECT_EQ(image.rgb().R.line(2)[2], 3);
  EXPECT_EQ(image.IR.line(0)[0], 3);
  // G refuses a second AOI after R has taken the new one, and B is not reached. resetAOI clears
  // both leftovers, which lets the next setAOI succeed.
  image.G.setAOI(AOI{1, 1, 1, 1});
  EXPECT_EQ(thrownMessage([&] { image.setAOI(AOI{0, 2, 0, 2}); }), "Tobel::matrix::setAOI() aoi already set");
  EXPECT_EQ(image.R.m_aoi.dx, 2);
  EXPECT_EQ(image.B.m_aoi.dx, 3);
  image.resetAOI();
  ASSERT_TRUE(image.setAOI(AOI{0, 2, 0, 2}));
  EXPECT_EQ(image.rgb().G.m_aoi.dx, 2);
}

TEST(RGBImgContainers, ArrayAndTriple) {
  // An array of no images accepts operations and does nothing; a negative count throws.
  VendiRGBImgArray<unsigned short> none(0, 4, 4);
  EXPECT_EQ(none.size(), 0);
  none.swapBytes();
  ASSERT_TRUE(none.setAOI(AOI{0, 1, 0, 1}));
  EXPECT_THROW(VendiRGBImgArray<int>(-1, 2, 2), ErrorValue);

  VendiRGBImgArray<unsigned short> three(3, 2, 4);
  EXPECT_NE(three.plane(0).R.m_full_memstart, three.plane(1).R.m_full_memstart);
  three.set(5);
  Tobel::vec<unsigned short> wrong(10);
  EXPECT_THROW(three.applyLUT(wrong), ErrorValue);
  // The refused table left the pixels at 5, so 5 * 3 - 1 = 14.
  three.multiply(3);
  three -= 1;
  EXPECT_EQ(three.plane(2).B.line(1)[3], 14);
  EXPECT_TRUE(three.resort32(2));
  VendiRGBImgArray<int> ints(1, 1, 1);
  EXPECT_EQ(thrownMessage([&] { ints.swapBytes(); }), "matrix<T>::swapBytes() : not implemented for that data type");

  // Nine planes of 2 x 2 pixels without padding fill the block exactly.
  std::vector<unsigned short> block(9 * 4, 0);
  VendiRGBImgTriple triple(2, 2, MemBuffer{block.data(), block.size() * 2, 0});
  triple.set(2);
  triple.shiftRight(1);
  // 2 shifted right by one is 1, and 1 - 2 wraps to 65535. Finding it in all 36 elements shows
  // that the planes live in the caller's block.
  triple -= 2;
  EXPECT_EQ(block, std::vector<unsigned short>(36, 65535));
  // B of the third image is the ninth plane, 8 * 4 = 32 elements in.
  EXPECT_EQ(reinterpret_cast<unsigned short*>(triple.plane(2).B.m_full_memstart) - block.data(), 32);
}
