/*
 * Exercises the lookup-table template KLlut and its one-, three- and four-channel variants through
 * their public calls: construction, failed allocation, copying, resizing, assignment and the
 * setters. Failures show up in two ways. Constructors have no return value and report through the
 * log, so a LogCapture has to exist before the table is built; the other calls checked for failure
 * return an ErrorValue or -1. Each test builds its own tables, so no table passes from one test to
 * the next.
 */
#include <gtest/gtest.h>

#include "luts/KL1ChanLut.h"
#include "luts/KL3ChanLut.h"
#include "luts/KL4ChanLut.h"
#include "support/LogCapture.h"

using TestSupport::LogCapture;

TEST(KLlut, ShapesOfTheConstructors) {
  LogCapture log;
  KLlut<unsigned short> none(0, 0);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.getChannels(), nullptr);
  EXPECT_EQ(none.getChannel(0), nullptr);

  KLlut<float> standard;
  EXPECT_EQ(standard.getNumChan(), 3u);
  EXPECT_EQ(standard.getDepth(), 65536u);
  // Channels lie one after another in a single block, so channel n starts n * depth elements in.
  // Channel 1 of the default table begins 65536 elements after channel 0; channel 3 of the depth 8
  // table below begins at 3 * 8 = 24.
  EXPECT_EQ(standard.getChannel(1), standard.getChannel(0) + 65536);
  EXPECT_EQ(standard.getValue(2, 65535), 0.0f);

  KL3ChanLut<unsigned int> dpx(1024);
  EXPECT_EQ(dpx.getNumChan(), 3u);
  EXPECT_EQ(dpx.getDepth(), 1024u);
  EXPECT_EQ(dpx.getValue2(1023), 0u);
  KL1ChanLut<unsigned short> tone;
  EXPECT_EQ(tone.getNumChan(), 1u);
  EXPECT_EQ(tone.getDepth(), 65536u);
  KL4ChanLut<double> four(8);
  EXPECT_EQ(four.getChannel3(), four.getChannel0() + 24);
  // Nothing has been logged so far, so a 0 by 0 shape counts as a valid empty table. Only the null
  // source below is reported.
  EXPECT_EQ(log.text(), "");

  KLlut<double> fromNull(static_cast<const KLlut<double>*>(nullptr));
  EXPECT_TRUE(fromNull.isEmpty());
  EXPECT_TRUE(log.contains("KLlut<T>::KLlut(KLlut<T>* lut): Failed to copy lut which is NULL."));
}

TEST(KLlut, ShapeTooLargeForStorageLeavesAFailedLut) {
  LogCapture log;
  // The depth fits an int, but three channels of it make 3221225472 elements, which no longer fit
  // a signed 32-bit count.
  const int depth = 1 << 30;
  KLlut<unsigned char> lut(3, depth);
  EXPECT_TRUE(log.contains("could not allocate memory for lut (3 default  chan with 1073741824 default entries): "
                           "failed to allocate KLLut of depth 1073741824 / channels 3: could not allocate lut."));
  // The requested shape outlives the failed allocation. isEmpty() is therefore false while
  // getChannels() is null, and isEmpty() alone does not tell whether there is storage to use.
  EXPECT_EQ(lut.getDepth(), static_cast<uint32_t>(depth));
  EXPECT_EQ(lut.getNumChan(), 3u);
  EXPECT_FALSE(lut.isEmpty());
  EXPECT_EQ(lut.getChannels(), nullptr);
  // A failed LUT refuses whatever would touch its missing storage.
  KLlut<unsigned char> other(3, 4);
  EXPECT_TRUE(other.copy(&lut).isError);
  EXPECT_TRUE(lut.readFromString("0 1 2 3\n", false, true).isError);
  EXPECT_EQ(lut.setValue(0, 1), -1);
  std::string text;
  EXPECT_EQ(lut.writeToString(text, false, true), -1);
  ErrorValue result = lut.resize(3, depth);
  EXPECT_EQ(result.message, "failed to allocate KLLut of depth 1073741824 / channels 3: could not allocate lut");
}

TEST(KLlut, CopyNeedsTheSameShape) {
  KLlut<unsigned short> source(3, 256), target(3, 512);
  source.setName("film");
  source.setValues(5, 1, 2, 3);
  target.setName("kept");
  target.setValue(1, 7, 9);
  // A refused copy must leave the target as it was, both its name and its elements.
  EXPECT_EQ(target.copy(&source).message, "KLlut<T>::copy: Failed.");
  EXPECT_EQ(target.getName(), "kept");
  EXPECT_EQ(target.getValue(1, 7), 9);
  EXPECT_TRUE(target.copy(nullptr).isError);

  KLlut<unsigned short> same(3, 256);
  EXPECT_FALSE(same.copy(&source).isError);
  EXPECT_TRUE(same.hasName("film"));
  EXPECT_FALSE(same.hasName(""));
  EXPECT_EQ(same.getValue(2, 5), 3);
}

TEST(KLlut, CopyResizeTakesShapeElementsAndName) {
  KLlut<unsigned short> source(1, 4096);
  source.setName("tone");
  source.setValue(4095, 777);
  KLlut<unsigned short> target(0, 0);
  ASSERT_FALSE(target.copyResize(&source).isError);
  EXPECT_EQ(target.getNumChan(), 1u);
  EXPECT_EQ(target.getDepth(), 4096u);
  EXPECT_EQ(target.getValue0(4095), 777);
  EXPECT_EQ(target.getName(), "tone");

  // Resizing clears elements and name, so copying a table onto itself must not resize before it
  // has read the source; 777 has to survive.
  EXPECT_FALSE(target.copyResize(&target).isError);
  EXPECT_EQ(target.getValue0(4095), 777);

  KLlut<unsigned short> big;
  big.setName("x");
  // Unlike copy(), copyResize() takes null as a valid source and empties the target, name
  // included.
  EXPECT_FALSE(big.copyResize(nullptr).isError);
  EXPECT_TRUE(big.isEmpty());
  EXPECT_EQ(big.getChannels(), nullptr);
  EXPECT_EQ(big.getName(), "");
}

TEST(KLlut, ResizeZeroesAndForgetsTheName) {
  KLlut<float> lut;
  lut.setName("named");
  lut.setValue(2, 100, 1.5f);
  ASSERT_FALSE(lut.resize(5).isError);
  EXPECT_EQ(lut.getNumChan(), 3u);
  EXPECT_EQ(lut.getDepth(), 5u);
  EXPECT_EQ(lut.getName(), "");
  for (unsigned c = 0; c < 3; ++c)
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(lut.getValue(c, i), 0.0f);
}

TEST(KLlut, AssignmentIsDeepAndSelfAssignmentKeepsTheLut) {
  KLlut<double> a(3, 4);
  a.setName("a");
  a.setValues(3, 0.5, 1.5, 2.5);
  KLlut<double>& alias = a;
  a = alias;
  EXPECT_EQ(a.getValue(1, 3), 1.5);
  KLlut<double> b(1, 1);
  b = a;
  // Changing the source after the assignment proves that the target owns its elements: b still
  // reads 1.5.
  a.setValue(1, 3, 9.0);
  EXPECT_EQ(b.getValue(1, 3), 1.5);
  EXPECT_EQ(b.getName(), "a");
  KLlut<double> c(b);
  EXPECT_EQ(c.getValue(2, 3), 2.5);
  EXPECT_NE(c.getChannel0(), b.getChannel0());
}

TEST(KLlut, SettersReportStoresOutsideTheShape) {
  KLlut<unsigned char> two(2, 4);
  // Without a channel argument the value goes to channel 0. With depth 4 the last valid index is
  // 3, so index 4 is refused, as is channel 2 of a two-channel table.
  EXPECT_EQ(two.setValue(3, 200), 0);
  EXPECT_EQ(two.setValue(4, 1), -1);
  EXPECT_EQ(two.setValue(2, 0, 1), -1);
  EXPECT_EQ(two.setValues(1, 10, 11, 12), -1);  // no third channel; the first two are stored
  EXPECT_EQ(two.getValue1(1), 11);
  KLlut<unsigned char> four(4, 2);
  EXPECT_EQ(four.setValues(1, 1, 2, 3, 4), 0);
  EXPECT_EQ(four.getValue3(1), 4);
}
