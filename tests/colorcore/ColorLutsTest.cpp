/*
 * Checks how Kova2ColorLuts assembles the 3D functions for its output nodes. Setters change the
 * look, the CDL values, the user table or the target colour space, and lut3DFunc then returns the
 * chain that fits the current state, so tests ask for the node again after an edit. Without a user
 * table the video look does the work; with one, the table takes its place and a look transform
 * follows it as soon as a video value leaves its default. Later tests cover normalisation, the
 * grey table and recorded bit patterns of the look.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/functions3d/cicColorConversionFunc.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

class ColorLuts : public testing::Test {
 protected:
  // The registry is declared before luts and therefore exists when luts is built from it. The user
  // table is declared after luts, but is still allocated before the constructor body fills it.
  ColorLuts() : luts(nacreParametersA(), registry) {
    luts.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec1886));
    LutFunc3D identity;
    // Writes 3 * 17 * 17 * 17 = 14739 values, exactly the size of userTable.
    identity.sample16(17, userTable.data(), 0, 65535, false);
  }

  // The cast is not checked, so use this only for nodes that hold a composite, as nodes 10 and 12
  // to 15 do here. The user table node is read through lut3DFunc directly.
  const LutComposite3DSmall& chainOf(int node) {
    return *static_cast<const LutComposite3DSmall*>(luts.lut3DFunc(node));
  }

  static void evalAt(const LutFunc3D* f, double v[3], double out[3]) {
    f->eval(v[0], v[1], v[2], out[0], out[1], out[2]);
  }

  // Returns 0 when nothing is thrown. Exceptions other than CicSignal pass through and fail the
  // test.
  static int codeOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const CicSignal& signal) {
      return signal.code();
    }
    return 0;
  }

  ColorSpaces registry;
  Kova2ColorLuts luts;
  std::vector<uint16_t> userTable = std::vector<uint16_t>(3 * 17 * 17 * 17);
};

TEST_F(ColorLuts, WithoutUserTableNode10IsTheVideoLook) {
  const LutComposite3DSmall& node10 = chainOf(10);
  ASSERT_EQ(node10.count(), 1);
  // Compares addresses: the chain refers to the video look held by luts and not to a copy.
  EXPECT_EQ(node10.function(0), &luts.videoLut());
  const LutComposite3DSmall& node15 = chainOf(15);
  ASSERT_EQ(node15.count(), 1);
  EXPECT_EQ(node15.function(0), &luts.videoLut());
  const LutComposite3DSmall& node14 = chainOf(14);
  EXPECT_EQ(node14.count(), 3);
  EXPECT_EQ(node14.function(2), &luts.videoLut());
  // The normalisation is no 3D function, so asking for it as one raises code 4.
  EXPECT_EQ(codeOf([&] { luts.lut3DFunc(NodeId::kNormalisation); }), 4);
}

TEST_F(ColorLuts, UserTableStandsAloneUntilTheLookChanges) {
  luts.setUser3DLut(17, userTable.data(), 0, 65535);
  EXPECT_TRUE(luts.hasUser3DLut());
  EXPECT_EQ(chainOf(10).count(), 1);
  EXPECT_NE(chainOf(10).function(0), &luts.videoLut());
  luts.setVideoParameter(ParameterId::kVideoSaturation, 1.3);
  // The saturation differs from its default, so the look transform joins the chain behind the
  // table.
  ASSERT_EQ(chainOf(10).count(), 2);
  EXPECT_EQ(chainOf(10).function(1), &luts.lookTransform());
  EXPECT_EQ(chainOf(15).count(), 1);  // node 15 has the user table alone

  // A replaced table takes effect at the next request.
  std::vector<uint16_t> other(3 * 3 * 3 * 3, 1000);
  // Three points per axis, planar, with 1000 as full scale. As each entry is 1000, the result is
  // 1.0 whatever the input.
  luts.setUser3DLut(3, other.data(), 1, 1000);
  double in[3] = {0.2, 0.3, 0.4}, out[3];
  evalAt(luts.lut3DFunc(NodeId::kUserLut), in, out);
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  int scale, n, planar;
  luts.getUser3DLut(scale, n, planar);
  EXPECT_EQ(scale, 1000);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(planar, 1);

  luts.clearUser3DLut();
  luts.getUser3DLut(scale, n, planar);
  // Without a table the size is 0 and the scale 1.
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(chainOf(10).function(0), &luts.videoLut());
}

// Video values that come back to their defaults one by one under a user
// table leave the table alone again, as if they had never moved.
TEST_F(ColorLuts, AVideoLookBackAtItsDefaultsLeavesTheUserTableAlone) {
  luts.setUser3DLut(17, userTable.data(), 0, 65535);
  luts.setVideoParameter(ParameterId::kVideoGamma, 1.3);
  // The defaults are 0.5 and 0.5, so this is a second deviation beside the gamma. Both must be
  // taken back before the transform leaves the chain.
  luts.setToneMap(0.4, 0.5);
  ASSERT_EQ(chainOf(10).count(), 2);
  luts.setVideoParameter(ParameterId::kVideoGamma, 1.0);
  EXPECT_EQ(chainOf(10).count(), 2) << "the tone map still differs";
  luts.setToneMap(0.5, 0.5);
  EXPECT_EQ(chainOf(10).count(), 1);
  EXPECT_FALSE(luts.lookTransform().isModified());
}

TEST_F(ColorLuts, BadUserTablesAreRefusedAndTheOldOneStays) {
  luts.setUser3DLut(17, userTable.data(), 0, 65535);
  EXPECT_EQ(codeOf([&] { luts.setUser3DLut(2, userTable.data(), 0, 65535); }), 3);
  // The buffer holds only 17 points per axis, so a size of 66 must be refused before any entry is
  // read.
  EXPECT_EQ(codeOf([&] { luts.setUser3DLut(66, userTable.data(), 0, 65535); }), 3);
  EXPECT_EQ(codeOf([&] { luts.setUser3DLut(17, nullptr, 0, 65535); }), 3);
  EXPECT_EQ(codeOf([&] { luts.setUser3DLut(17, userTable.data(), 0, 0); }), 5);
  int scale, n, planar;
  luts.getUser3DLut(scale, n, planar);
  // The refused calls must not have replaced the size or the scale.
  EXPECT_EQ(n, 17);
  EXPECT_EQ(scale, 65535);
}

// Video settings made while one function is active reach the other one when
// it takes over, so the picture follows the look and not the order of edits.
TEST_F(ColorLuts, VideoSettingsFollowTheActiveFunction) {
  // The reference: it receives the same edits but has no user table while they are made.
  Kova2ColorLuts direct(nacreParametersA(), registry);
  direct.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec1886));
  direct.setVideoParameter(ParameterId::kVideoGamma, 1.4);
  direct.setVideoParameter(ParameterId::kSaturationYellow, 1.6);
  direct.setToneMap(0.3, 0.7);

  luts.setUser3DLut(17, userTable.data(), 0, 65535);
  luts.setVideoParameter(ParameterId::kVideoGamma, 1.4);
  luts.setVideoParameter(ParameterId::kSaturationYellow, 1.6);
  luts.setToneMap(0.3, 0.7);
  // With the table gone the video look takes over and must already know the edits made while the
  // transform was active.
  luts.clearUser3DLut();
  for (double v : {0.1, 0.45, 0.8}) {
    // The three channels differ, so that the saturation edit shows; on a grey it could go
    // unnoticed.
    double in[3] = {v, 0.5, 1.0 - v}, a[3], b[3];
    evalAt(luts.lut3DFunc(NodeId::kLookLut), in, a);
    evalAt(direct.lut3DFunc(NodeId::kLookLut), in, b);
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(a[c], b[c]) << v;
  }

  // The other way: a look edited before the table is loaded applies after it.
  direct.setUser3DLut(17, userTable.data(), 0, 65535);
  EXPECT_EQ(chainOf(10).count(), 1);
  // The look of direct was already off its defaults, so loading a table brings in the transform at
  // once.
  EXPECT_EQ(static_cast<const LutComposite3DSmall*>(direct.lut3DFunc(NodeId::kLookLut))->count(),
            2);
  EXPECT_EQ(codeOf([&] { luts.setVideoParameter(5076, 1.0); }), 4);
}

TEST_F(ColorLuts, ConversionStepDependsOnTheTarget) {
  // Counts for the Rec. 1886 target set by the fixture, where no conversion is needed.
  EXPECT_EQ(chainOf(12).count(), 1);
  EXPECT_EQ(chainOf(13).count(), 3);

  luts.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24));  // Rec. 2020
  ASSERT_EQ(chainOf(12).count(), 2);
  // The conversion is the fourth step, behind the three that node 13 has without it. The
  // dynamic_cast gives null if another kind of function stands there.
  const auto* conversion = dynamic_cast<const ColorConversionFunc*>(chainOf(13).function(3));
  ASSERT_NE(conversion, nullptr);
  EXPECT_EQ(conversion->source(), registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24));
  EXPECT_EQ(conversion->target(), registry.colorSpace(ColorSpaceIndex::kRec1886));

  // For these targets the Rec. 709 nodes must be functions of their own, since the look node
  // delivers HDR.
  for (int hdr : {5, 6}) {
    luts.setTargetColorSpace(registry.colorSpace(hdr));
    const LutFunc3D* node10 = luts.lut3DFunc(NodeId::kLookLut);
    EXPECT_NE(luts.lut3DFunc(NodeId::kLookLutRec709), node10) << hdr;
    EXPECT_NE(luts.lut3DFunc(NodeId::kFullLookLutRec709), node10) << hdr;
  }
  EXPECT_EQ(codeOf([&] { luts.setTargetColorSpace(nullptr); }), 3);
  // The refused null leaves the last target of the loop in place.
  EXPECT_EQ(luts.targetColorSpace(), registry.colorSpace(ColorSpaceIndex::kRec2100Hlg));
}

TEST_F(ColorLuts, CdlParametersAndSaturation) {
  luts.setCdlSaturation(1.0);
  // The pointer is fetched once and read again after the next change, so the matrix must be
  // updated in place.
  const double* m = luts.saturationMatrix();
  // Indices 0, 4 and 8 are the diagonal.
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(m[i], i % 4 == 0 ? 1.0 : 0.0);
  luts.setCdlSaturation(0.0);
  for (int row = 0; row < 3; ++row) {
    // At saturation 0 the rows are equal, so all channels receive the same weighted sum.
    EXPECT_DOUBLE_EQ(m[3 * row], 0.212639);
    EXPECT_DOUBLE_EQ(m[3 * row + 1], 0.715169);
    EXPECT_DOUBLE_EQ(m[3 * row + 2], 0.072192);
  }
  luts.setCdlParameter(ParameterId::kCdlSlopeGreen, 2.0);
  luts.setCdlParameter(ParameterId::kCdlOffsetGreen, 0.1);
  // The inverse removes the offset before the slope: (0.5 - 0.1) / 2 = 0.2.
  EXPECT_NEAR(luts.inverseGreen(0.5), 0.2, 1e-12);
  double r, g, b;
  luts.cdlCurves().eval(0.25, r, g, b);
  EXPECT_DOUBLE_EQ(r, 0.25);
  // 0.25 * 2 + 0.1; red keeps its default slope and offset and passes unchanged.
  EXPECT_DOUBLE_EQ(g, 0.6);
  for (int id : {3004, 3000, 3031, 4001}) {
    EXPECT_EQ(codeOf([&] { luts.setCdlParameter(id, 1.0); }), 4) << id;
  }
}

TEST_F(ColorLuts, NormalisationStretchesTheClipLevelToFullCode) {
  double gain = 0, offset = 0;
  // When the curve reaches full code, nothing needs stretching.
  const double grey = luts.nacre().parameters().graySignal;
  // The return value is the curve's output at the sensor's clip level. From 1.0 upwards the
  // normalisation must be neutral.
  ASSERT_GE(luts.setGraySignal(grey / 64.0), 1.0);
  luts.computeNormalisation(gain, offset);
  EXPECT_EQ(gain, 1.0);
  EXPECT_EQ(offset, 0.0);
  // A brighter grey leaves the sensor's clip below full code.
  double maxValue = luts.setGraySignal(grey * 8.0);
  ASSERT_LT(maxValue, 1.0);
  luts.computeNormalisation(gain, offset);
  EXPECT_GT(gain, 1.0);
  // Black stays where it was; the clip level reaches the value of full code.
  const double black = luts.nacre().parameters().encodingBlack;
  // Two points fix the stretch: lo maps to itself and hi to full. For a straight line the gain is
  // (full - lo) / (hi - lo), so lo = 0, hi = 0.8 and full = 1 would give 1.25.
  double in[3] = {black, black, black}, lo[3], hi[3], full[3];
  evalAt(&luts.videoLut(), in, lo);
  double clip[3] = {maxValue, maxValue, maxValue}, one[3] = {1, 1, 1};
  evalAt(&luts.videoLut(), clip, hi);
  evalAt(&luts.videoLut(), one, full);
  // The gain uses the extreme channel of a grey; the channels of a grey
  // differ by a few 1e-8.
  EXPECT_NEAR(luts.normalisation().eval(hi[1]), full[1], 1e-7);
  EXPECT_NEAR(luts.normalisation().eval(lo[1]), lo[1], 1e-7);
  EXPECT_NEAR(luts.inverseNormalisation(luts.normalisation().eval(0.5)), 0.5, 1e-12);
}

TEST_F(ColorLuts, GreyTableFollowsNode10) {
  luts.setVideoParameter(ParameterId::kVideoGamma, 1.5);
  // Requested after the gamma edit, so the table must reflect the new look.
  const LutFunc* grey = luts.updateGreyTable();
  const LutFunc3D* node10 = luts.lut3DFunc(NodeId::kLookLut);
  // The table has 33 steps from black to white, and entry i belongs to the grey i / 32. Every
  // eighth one is checked.
  for (int i = 0; i <= 32; i += 8) {
    double v = i / 32.0, r, g, b;
    node10->eval(v, v, v, r, g, b);
    // The entry comes from the green channel, rounded to the nearest 16-bit code by adding 0.5 and
    // truncating.
    EXPECT_EQ(luts.greyTable()[i], static_cast<int>(g * 65535 + 0.5)) << i;
    EXPECT_NEAR(grey->eval(v), luts.greyTable()[i] / 65535.0, 1e-12);
  }
}

// The chains sample like any 3D function, in every target.
TEST_F(ColorLuts, EveryNodeSamplesInEveryTarget) {
  luts.setUser3DLut(17, userTable.data(), 0, 65535);
  // Moves the look off its defaults, so that the chains with a user table include the transform as
  // well.
  luts.setVideoParameter(ParameterId::kVideoPedestalRed, 0.1);
  std::vector<uint16_t> grid(3 * 9 * 9 * 9);
  for (int target = 0; target < ColorSpaces::kCount; ++target) {
    luts.setTargetColorSpace(registry.colorSpace(target));
    for (int node : {10, 12, 13, 14, 15}) {
      EXPECT_EQ(codeOf([&] { luts.lut3DFunc(node)->sample16(9, grid.data(), 1, 65535, false); }),
                0)
          << target << " " << node;
    }
  }
}

// The bits of every double of a 5-point lattice through the look node.
uint64_t latticeBits(const LutFunc3D* f) {
  // Each value is mixed in by xor and then a multiplication by an odd number. Both steps can be
  // undone, so a single changed double is certain to change the result, and the order of the
  // values counts.
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 5 * 5 * 5; ++i) {
    // The index is split into base 5 digits: 57 gives 2, 1 and 2, which is the point 0.5, 0.25,
    // 0.5.
    double in[3] = {(i / 25) / 4.0, (i / 5 % 5) / 4.0, (i % 5) / 4.0}, out[3];
    f->eval(in[0], in[1], in[2], out[0], out[1], out[2]);
    for (double v : out) {
      uint64_t bits;
      // Compares bits and not values, so 0.0 and -0.0 count as different.
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
  }
  return h;
}

// Each video effect on its own, on the video look towards Rec. 709 and PQ and
// on the look transform over a user table, exactly as recorded: moving the
// maths must not move a bit.
TEST_F(ColorLuts, EveryVideoEffectKeepsItsRecordedLattice) {
  using Edit = std::function<void(Kova2ColorLuts&)>;
  // The inner lambda captures by value, because id and value are gone when the edit finally runs.
  auto video = [](int id, double value) -> Edit { return [=](Kova2ColorLuts& l) { l.setVideoParameter(id, value); }; };
  // In the pq column only saturation departs from the value of "none": the other effects must
  // leave the picture for that target untouched. On the other two columns each effect has its own
  // pattern.
  const struct {
    const char* effect;
    Edit edit;
    uint64_t rec709, pq, transform;
  } cases[] = {
      {"none", [](Kova2ColorLuts&) {}, 0x1fc210bab7d6d9f1ull, 0xa0727c0cc1a48c57ull, 0xa65ca0e46776f999ull},
      {"tone map", [](Kova2ColorLuts& l) { l.setToneMap(0.3, 0.7); }, 0x6d0024e633caccc2ull, 0xa0727c0cc1a48c57ull,
       0xe5f8c91032e60d26ull},
      {"saturation", video(ParameterId::kVideoSaturation, 1.4), 0x93d4ed4345bff9e4ull, 0x256a4868a28b774cull,
       0xae8e5417436c739eull},
      {"gamma", video(ParameterId::kVideoGamma, 1.3), 0xfd98bbfe0ec05efbull, 0xa0727c0cc1a48c57ull,
       0x42bea1f1905dac91ull},
      {"hue saturation", video(ParameterId::kSaturationYellow, 1.6), 0xc592617138a14c2aull, 0xa0727c0cc1a48c57ull,
       0x9d5e6b5c48afb7a1ull},
      {"channel slope", video(ParameterId::kVideoSlopeGreen, 1.2), 0x6b0c8fb5bbd97d58ull, 0xa0727c0cc1a48c57ull,
       0x8da6178db18d839eull},
      {"channel gamma", video(ParameterId::kVideoGammaBlue, 0.8), 0xffbf0c179c87158cull, 0xa0727c0cc1a48c57ull,
       0x76355fe34f456e34ull},
      {"channel pedestal", video(ParameterId::kVideoPedestalRed, 0.06), 0x8f8e7eb6c74ad6f5ull, 0xa0727c0cc1a48c57ull,
       0xb9ee01000927fcdaull},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that the effects do not add up.
    Kova2ColorLuts sdr(nacreParametersA(), registry), pq(nacreParametersA(), registry),
        transform(nacreParametersA(), registry);
    sdr.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec1886));
    pq.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec2100Pq));
    transform.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec1886));
    // With the user table loaded, the look node runs the table followed by the look transform. In
    // the "none" case the table stands alone.
    transform.setUser3DLut(17, userTable.data(), 0, 65535);
    for (Kova2ColorLuts* l : {&sdr, &pq, &transform}) c.edit(*l);
    EXPECT_EQ(latticeBits(sdr.lut3DFunc(NodeId::kLookLut)), c.rec709) << c.effect;
    EXPECT_EQ(latticeBits(pq.lut3DFunc(NodeId::kLookLut)), c.pq) << c.effect;
    EXPECT_EQ(latticeBits(transform.lut3DFunc(NodeId::kLookLut)), c.transform) << c.effect;
  }
}

}  // namespace
