/*
 * Pins down what equality of two metadata containers means: which members count, and how rates,
 * texts and floats are compared. Fresh containers and copies must be equal; after that a table
 * changes one or both sides of a fresh pair and states the expected answer. Rates go by their
 * quotient, while an empty text differs from a text that was not set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "metadata/xmp/KovaMetadataContainer.h"

using Kmc::KovaMetadataContainer;

TEST(KovaMetadataContainerCompare, FreshAndCopied) {
  KovaMetadataContainer a;
  EXPECT_TRUE(a == KovaMetadataContainer());
  a.setText(a.reelName, "A001");
  a.videoFrameRate.assign(Kmc::Rational(24000, 1001));
  a.frameLineFile2.lines[1].values[3].assign(1080);
  const KovaMetadataContainer copy = a;
  EXPECT_TRUE(copy == a);
}

// Each change against a fresh container, and whether the two still compare equal.
TEST(KovaMetadataContainerCompare, MemberChanges) {
  struct Case {
    const char* what;
    std::function<void(KovaMetadataContainer&, KovaMetadataContainer&)> change;
    bool equal;
  };
  const Case cases[] = {
      {"noise reduction and live grading are ignored",
       [](auto& a, auto&) {
         // Set on one side only, and the containers still compare equal, so == cannot be used to
         // detect a change in these members.
         a.setText(a.NoiseReductionMode, "KNR-1");
         a.NoiseReductionStrength.assign(0.5f);
         a.NoiseReductionApplied.assign(true);
         a.setText(a.LookLiveGrading, "CDL");
       },
       true},
      {"rates by value",
       [](auto& a, auto& b) {
         // 48000/2002 reduces to 24000/1001 and 25000/1000 to 25/1, so comparing numerators and
         // denominators separately would fail here.
         a.videoFrameRate.assign(Kmc::Rational(48000, 2002));
         b.videoFrameRate.assign(Kmc::Rational(24000, 1001));
         a.videoCaptureRate.assign(Kmc::Rational(25, 1));
         b.videoCaptureRate.assign(Kmc::Rational(25000, 1000));
       },
       true},
      {"empty text against no text", [](auto& a, auto&) { a.setText(a.reelName, ""); }, false},
      {"drop-frame bit", [](auto& a, auto& b) {
         Kmc::TimecodeRecord code;
         code.words[2] = 25000;
         a.timecode.assign(code);
         // The two words differ in bit 31 alone; the low bits hold 25000 on both sides.
         code.words[2] |= 0x80000000u;
         b.timecode.assign(code);
       },
       false},
      {"NaN float", [](auto& a, auto& b) {
         a.altitude.assign(std::nanf(""));
         b.altitude.assign(std::nanf(""));
       },
       false},
      {"zero over zero rate", [](auto& a, auto& b) {
         // 0/0 has no quotient. Comparing cross products would give 0 == 0 and wrongly report
         // equal rates.
         a.videoFrameRate.assign(Kmc::Rational(0, 0));
         b.videoFrameRate.assign(Kmc::Rational(0, 0));
       },
       false},
      {"white point", [](auto& a, auto& b) {
         a.chromaticities.assign(Kmc::Chromaticities::makeKWG());
         Kmc::Chromaticities other = Kmc::Chromaticities::makeKWG();
         other.white.y = 0.33f;
         b.chromaticities.assign(other);
       },
       false},
      {"frame line of the second file", [](auto& a, auto&) { a.frameLineFile2.lines[2].values[5].assign(4); }, false},
  };
  for (const Case& c : cases) {
    KovaMetadataContainer a, b;
    c.change(a, b);
    EXPECT_EQ(a == b, c.equal) << c.what;
    // Asked in both directions, because a member checked on one side only could make ==
    // asymmetric.
    EXPECT_EQ(b == a, c.equal) << c.what;
  }
}
