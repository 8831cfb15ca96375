/*
 * Checks how an image becomes a view of pixels that another image or a set of matrices owns: by
 * copying, by map() on a whole image, an area or a range of colours, and plane by plane. The tests
 * start from a fixture image with a known pattern, so a value read through a view tells which
 * plane and which offset it really addresses. Failure cases check the message and, for several of
 * them, that the target is left with no planes. The later tests cover plane access, fills,
 * centroids and the AOI that an image shares with its planes.
 */
#include <gtest/gtest.h>

#include <cmath>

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
using Tobel::matrix;

using TestSupport::thrownMessage;

namespace {

const Alignment kMapImage(64, 16, 0, 8, 1);

// A 3-colour 1920 x 1080 image whose pixel (c, y, x) holds c * 1000 + y + x.
class ImgMap : public testing::Test {
 protected:
  ImgMap() : source(3, 1080, 1920, kMapImage, allocator) {
    for (int32_t c = 0; c < 3; ++c)
      for (int32_t y = 0; y < 1080; y += 7)
        for (int32_t x = 0; x < 1920; x += 13) source[c].line(y)[x] = static_cast<unsigned short>(c * 1000 + y + x);
  }

  // Must stay declared before the image: the image is built with it and is destroyed first.
  Kova::Memory::StandardMemAllocator allocator;
  img<unsigned short> source;
};

}  // namespace

TEST_F(ImgMap, WholeViewSharesMemoryAndOutlivesTheSource) {
  auto owner = std::make_unique<img<unsigned short>>(3, 1080, 1920, kMapImage, allocator);
  img<unsigned short> view(*owner);
  EXPECT_EQ(view.dc(), 3);
  // The view does not take over the alignment the source was created with.
  EXPECT_EQ(view.alignment().toString(), "(1,1,0,1,0)");
  view[2].line(1079)[1919] = 42;
  EXPECT_EQ((*owner)[2].line(1079)[1919], 42);
  // From here on the view alone has to keep the pixel memory alive.
  owner.reset();
  EXPECT_EQ(view[2].line(1079)[1919], 42);

  // Mapping an image without planes is no error; it empties the view.
  img<unsigned short> none;
  view.map(none);
  EXPECT_EQ(view.dc(), 0);
}

TEST_F(ImgMap, SelfMappingAndSelfAssignmentKeepThePixels) {
  source = source;
  EXPECT_EQ(source.dc(), 3);
  EXPECT_EQ(source[1].line(7)[13], 1020);
  // If map() released its own planes before taking over those of the argument, the pixels would be
  // gone here.
  source.map(source);
  EXPECT_EQ(source.dc(), 3);
  EXPECT_EQ(source[1].line(7)[13], 1020);
  // The AOI is given as line, height, column, width. The new pixel (0, 0) is the old (7, 13), so
  // colour 2 reads 2000 + 20.
  source.map(source, AOI{7, 100, 13, 200});
  EXPECT_EQ(source.dx(), 200);
  EXPECT_EQ(source[2].line(0)[0], 2020);
  // A colour range is given as first colour and count. The old colour 1 becomes colour 0 and keeps
  // the area mapped before, hence 1020.
  source.map(source, COI{1, 2});
  EXPECT_EQ(source.dc(), 2);
  EXPECT_EQ(source[0].line(0)[0], 1020);
}

TEST_F(ImgMap, AoiViewGeometryAndFailure) {
  img<unsigned short> view(source, AOI{100, 200, 300, 400});
  EXPECT_EQ(view.aoi(), (AOI{100, 200, 300, 400}));
  EXPECT_EQ(view.dy(), 200);
  EXPECT_EQ(view.dx(), 400);
  // A view only moves the start address, by 100 lines and 300 samples, and goes on stepping by the
  // line length of the source.
  EXPECT_EQ(view[1].m_aoi_memstart, source[1].line(100) + 300);
  EXPECT_EQ(view[1].m_aoi_memlinelen, source[1].m_aoi_memlinelen);

  TestSupport::LogCapture log;
  // One line too many: 0 + 1081 exceeds 1080. The failed call also drops the three planes the view
  // had before.
  EXPECT_EQ(thrownMessage([&] { view.map(source, AOI{0, 1081, 0, 1920}); }),
            "Failed to map AOI [0:1081][0:1920] (1919,1080) on img [3][1920][1080]"
            "\n  - map: AOI [0:1081][0:1920] is empty or outside of matrix of size 1920x1080");
  EXPECT_EQ(view.dc(), 0);
  EXPECT_EQ(log.count("ERR: ::Failed to map AOI"), 1);
}

TEST_F(ImgMap, ColoursOfInterest) {
  img<unsigned short> part = source.getCOI(1, 2);
  EXPECT_EQ(part.dc(), 2);
  EXPECT_EQ(part.aoi(), source.aoi());
  EXPECT_EQ(part[0].m_aoi_memstart, source[1].m_aoi_memstart);
  EXPECT_EQ(part[1].m_aoi_memstart, source[2].m_aoi_memstart);

  TestSupport::LogCapture log;
  const std::string overflow = "Failed to map img on COI [2:2] of img [3][1920][1080]"
                               "\n  - can't create COI(2,2) of image with only 3 color channels";
  // Colours 2 and 3 are asked for, but 2 + 2 exceeds the 3 available.
  EXPECT_EQ(thrownMessage([&] { part.map(source, COI{2, 2}); }), overflow);
  EXPECT_EQ(part.dc(), 0);
  // The end, -1 + 2 = 1, is in range, so the negative start has to be checked on its own.
  EXPECT_EQ(thrownMessage([&] { part.map(source, COI{-1, 2}); }),
            "Failed to map img on COI [-1:2] of img [3][1920][1080]"
            "\n  - can't create COI(-1,2) of image with only 3 color channels");
  // A count of zero gives an empty image without an exception or a log entry, so the log still
  // holds just the two failures.
  part.map(source, COI{0, 0});
  EXPECT_EQ(part.dc(), 0);
  EXPECT_EQ(log.count("::Failed to map img on COI"), 2);

  img<unsigned short> four(4, 2, 2, kMapImage, allocator);
  img<unsigned short> rgb = four.rgb();
  EXPECT_EQ(rgb.dc(), 3);
  rgb[2].line(1)[1] = 9;
  EXPECT_EQ(four[2].line(1)[1], 9);
  // rgb() asks for three colours from colour 0, which fails on the two-colour image that getCOI()
  // returns.
  EXPECT_EQ(thrownMessage([&] { source.getCOI(1, 2).rgb(); }),
            "Failed to map img on COI [0:3] of img [2][1920][1080]"
            "\n  - can't create COI(0,3) of image with only 2 color channels");
}

TEST_F(ImgMap, ArraysOfMatrices) {
  TestSupport::LogCapture log;
  const matrix<unsigned short>* planes[] = {&source[0], nullptr};
  img<unsigned short> image;
  // The message gives the index of the first null entry, counted from 0.
  EXPECT_EQ(thrownMessage([&] { image.map(planes, 2); }),
            "img<T>::map(matrix<T>**): failed to map img on array of matrices\n  - matrix 1 is NULL");
  planes[0] = nullptr;
  EXPECT_EQ(thrownMessage([&] { image.map(planes, 2); }),
            "img<T>::map(matrix<T>**): failed to map img on array of matrices\n  - matrix 0 is NULL");
  EXPECT_NE(thrownMessage([&] { img<unsigned short>(&source[0], &source[1], nullptr, &source[2]); })
                .find("matrix 2 is NULL"),
            std::string::npos);
  // One column narrower than the other planes, which is enough to be refused.
  matrix<unsigned short> narrow = source[1].view(0, 1080, 0, 1919);
  EXPECT_NE(thrownMessage([&] { image.map(source[0], narrow); }).find("\n  - matrices differ in size"),
            std::string::npos);
  EXPECT_EQ(image.dc(), 0);
  // A null array yields an empty image, even with a count of 3; only null entries in an array are
  // errors.
  image.map(nullptr, 3);
  EXPECT_EQ(image.dc(), 0);

  image.map(source[2], source[0]);
  EXPECT_EQ(image.dc(), 2);
  EXPECT_EQ(image.aoi(), (AOI{0, 1080, 0, 1920}));
  EXPECT_EQ(image[0].line(7)[13], 2020);
  // Planes of the image itself can be the sources.
  image.map(image[1], image[0], image[1]);
  // The planes were source colours 2 and 0, so the new order 1, 0, 1 gives colours 0, 2 and 0:
  // pixel (7, 13) reads 20, 2020 and 20.
  EXPECT_EQ(image.dc(), 3);
  EXPECT_EQ(image[1].line(7)[13], 2020);
  EXPECT_EQ(image[2].line(7)[13], 20);
}

TEST_F(ImgMap, ThreeMatricesOnAnAoi) {
  matrix<unsigned short> narrow = source[1].view(0, 1080, 0, 1919);
  img<unsigned short> image;
  // The area would fit into all three matrices; the call fails because the full sizes are
  // compared, whatever the AOI.
  EXPECT_EQ(thrownMessage([&] { image.map(source[0], narrow, source[2], AOI{1, 2, 3, 4}); }),
            "Failed to map 3 matrixes on AOI [1:2][3:4] of size 1920 x 1080"
            "\n  - img<T>::map(img) : inconsistent image sizes (m1)");
  EXPECT_EQ(image.dc(), 0);
  EXPECT_EQ(thrownMessage([&] { image.map(source[0], source[1], narrow, AOI{1, 2, 3, 4}); }),
            "Failed to map 3 matrixes on AOI [1:2][3:4] of size 1920 x 1080"
            "\n  - img<T>::map(img) : inconsistent image sizes (m2)");
  image.map(source[0], source[1], source[2], AOI{7, 2, 13, 4});
  EXPECT_EQ(image.aoi(), (AOI{7, 2, 13, 4}));
  EXPECT_EQ(image[2].line(0)[0], 2020);
  // The area is relative to the current view, so its (0, 0) is still the source's (7, 13), while
  // the planes swap ends.
  image.map(image[2], image[1], image[0], AOI{0, 1, 0, 1});
  EXPECT_EQ(image[0].line(0)[0], 2020);
  EXPECT_EQ(image[2].line(0)[0], 20);
}

TEST_F(ImgMap, CapacityWarningOnMapping) {
  TestSupport::LogCapture log;
  img<unsigned short> four(4, 2, 2, kMapImage, allocator);
  // The target had room for four planes and now gets three, which works but is logged.
  four.map(source);
  EXPECT_EQ(log.count("WAR: performance warning in map(img): img(3) capacity = 4"), 1);
}

TEST_F(ImgMap, PlaneAccessAndPlaneWiseOperations) {
  // Comparing addresses shows that the accessor returns the plane itself and not a copy.
  EXPECT_EQ(&source.color2(), &source[2]);
  EXPECT_EQ(thrownMessage([&] { source.color3(); }), "color 3 does not exist");
  img<float> empty;
  EXPECT_EQ(thrownMessage([&] { empty.color0(); }), "color 0 does not exist");
  // Without planes a fill does nothing, yet the image still records an AOI and gives it back.
  empty.fill(1.0f);
  EXPECT_TRUE(empty.setAOI(AOI{1, 2, 3, 4}));
  EXPECT_EQ(empty.aoi(), (AOI{1, 2, 3, 4}));
  empty.resetAOI();
  EXPECT_EQ(empty.aoi(), AOI());

  img<float> two(2, 2, 2, kMapImage, allocator);
  EXPECT_EQ(thrownMessage([&] { two.centroid(); }), "color 2 does not exist");
  img<float> three(3, 3, 3, kMapImage, allocator);
  // Plane 1 sums to zero, so its centroid is not a number. Plane 2 weighs 8 x 1 + 7 = 15; the line
  // sum is 3 x 1 + 2 x (7 + 1 + 1) = 21 and the column sum 3 x 1 + 3 x 2 = 9. The first coordinate
  // is the line, the second the column.
  three.setTo(1.0f);
  three[1].fill(0.0f);
  three[2].line(2)[0] = 7.0f;
  auto centres = three.centroid();
  EXPECT_DOUBLE_EQ(centres[0].first, 1.0);
  EXPECT_TRUE(std::isnan(centres[1].first));
  EXPECT_DOUBLE_EQ(centres[2].first, 21.0 / 15.0);
  EXPECT_DOUBLE_EQ(centres[2].second, 9.0 / 15.0);

  EXPECT_TRUE(source.setAOI(AOI{10, 100, 20, 200}));
  EXPECT_EQ(source.dy(), 100);
  EXPECT_EQ(source.dx(), 200);
  EXPECT_EQ(source[2].m_aoi, (AOI{10, 100, 20, 200}));
  // An AOI has to be reset before another can be set; the refused call leaves the first one in
  // place.
  EXPECT_EQ(thrownMessage([&] { source.setAOI(AOI{0, 1, 0, 1}); }), "Tobel::matrix::setAOI() aoi already set");
  EXPECT_EQ(source.aoi(), (AOI{10, 100, 20, 200}));
  source.fillOutsideAOI(AOI{1, 98, 1, 198}, 5);
  EXPECT_EQ(source[1].line(0)[0], 5);
  EXPECT_EQ(source[1].line(4)[6], 1040);
  source.resetAOI();
  EXPECT_EQ(source.aoi(), (AOI{0, 1080, 0, 1920}));
  EXPECT_EQ(source[0].m_aoi, (AOI{0, 1080, 0, 1920}));
  // After the reset, the filled corner is found at its place in the full image.
  EXPECT_EQ(source[1].line(10)[20], 5);
}

TEST_F(ImgMap, MappingOntoTheImagesOwnAoiRecord) {
  img<unsigned short> view(source, AOI{7, 10, 13, 20});
  // The argument comes from the image being mapped, so map() must not clear its own AOI before it
  // has used the values.
  view.map(source, view.aoi());
  EXPECT_EQ(view.aoi(), (AOI{7, 10, 13, 20}));
  EXPECT_EQ(view[0].line(0)[0], 20);
  matrix<unsigned short> plane(source[1], AOI{7, 10, 13, 20});
  plane.setAOI(AOI{0, 5, 0, 5});
  // The area is taken in the coordinates of the source plane: pixel (0, 0) of colour 1 is 1000,
  // where the plane's earlier position would have given 1020.
  plane.map(source[1], plane.aoi());
  EXPECT_EQ(plane.m_aoi, (AOI{0, 5, 0, 5}));
  EXPECT_EQ(plane.line(0)[0], 1000);
}
