// Whole-frame decoding: damaged input, fields, alpha, threads, chains,
// the compact header and guarded destinations.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "ProResFixtures.h"
#include "ProResTestSupport.h"
#include "prores/ProResFrameDecoder.h"
#include "support/GuardedBuffer.h"

using namespace ProResTest;

namespace {

// Slices of 2 macroblocks put three across the 96 pixels, so the middle slice of a row has a
// neighbour on both sides.
FixtureRecipe slicedRecipe() {
  FixtureRecipe s;
  s.name = "decode_sliced";
  s.width = 96;
  s.height = 64;
  s.options = {"-mbs_per_slice", "2"};
  return s;
}

// The alpha expression changes from pixel to pixel and wraps at 1024: in row 0, x = 27 gives 999
// and x = 28 gives 1036 - 1024 = 12. Neighbouring values therefore differ by small and by large
// steps.
FixtureRecipe alphaRecipe(int bits) {
  FixtureRecipe s;
  s.name = "decode_alpha" + std::to_string(bits);
  s.profile = 4;
  s.width = 64;
  s.height = 48;
  s.pixelFormat = "yuva444p10le";
  s.filter = "format=yuva444p10le,geq=lum=lum(X\\,Y):cb=cb(X\\,Y):cr=cr(X\\,Y):a=mod(X*37+Y*11\\,1024)";
  s.options = {"-alpha_bits", std::to_string(bits)};
  return s;
}

// 486 lines make two fields of 243, which is 15 macroblock rows and 3 lines, so each field ends in
// a partly used macroblock row.
FixtureRecipe fieldRecipe(const std::string& order) {
  FixtureRecipe s;
  s.name = "decode_" + order;
  s.width = 48;
  s.height = 486;
  s.filter = "setfield=" + order;
  s.options = {"-flags", "+ildct"};
  return s;
}

// Neither size is a multiple of 16: 70x34 leaves 6 columns and 2 lines in the last macroblocks,
// 44x18 leaves 12 columns and 2 lines.
FixtureRecipe oddRecipe(bool is444) {
  FixtureRecipe s;
  s.name = is444 ? "decode_odd444" : "decode_odd422";
  s.width = is444 ? 44 : 70;
  s.height = is444 ? 18 : 34;
  s.profile = is444 ? 4 : 3;
  s.pixelFormat = is444 ? "yuva444p10le" : "yuv422p10le";
  return s;
}

// Offsets in the frame: where the picture, the slice index and the slice data start.
struct FrameLayout {
  size_t picture;
  size_t index;
  size_t data;
  int slices;
};

// Follows the sizes stored in the frame: the header size after the 8-byte prefix, then the picture
// header's size in the top five bits of its first byte, then two index bytes per slice. With a
// header size of 148, the picture starts at 156; a first byte of 0x40 means 8, so the index starts
// at 164, and 12 slices put the data at 188. It reads without bounds checks, so pass it an intact
// frame. In an interlaced frame it describes the first picture only.
FrameLayout layoutOf(const std::vector<uint8_t>& frame) {
  FrameLayout l;
  l.picture = 8 + ((size_t(frame[8]) << 8) | frame[9]);
  l.index = l.picture + (frame[l.picture] >> 3);
  l.slices = (frame[l.picture + 5] << 8) | frame[l.picture + 6];
  l.data = l.index + 2 * size_t(l.slices);
  return l;
}

// The size is big-endian and counts the whole frame, these four bytes included.
void setFrameSize(std::vector<uint8_t>& frame, uint32_t size) {
  frame[0] = uint8_t(size >> 24);
  frame[1] = uint8_t(size >> 16);
  frame[2] = uint8_t(size >> 8);
  frame[3] = uint8_t(size);
}

// Decodes a buffer chain with a decoder of its own and returns the status. The mode chooses
// between the whole frame and a single field, which the public call does not expose in this way.
// The output is resized before its address goes into the target, because a later resize could
// leave that pointer dangling.
int32_t decodePrivate(const std::vector<uint8_t>& frame, const ProResBufferChain& chain, std::vector<uint8_t>& out,
                      int32_t rowBytes, int32_t width, int32_t height, uint32_t format, int32_t mode,
                      uint8_t* opaque = nullptr, uint8_t discardAlpha = 0) {
  (void)frame;
  // The fill pattern makes bytes that the decoder skips stand out when the output is compared with
  // a full decode.
  out.assign(size_t(rowBytes) * size_t(height), 0xA5);
  ProResDecoder* decoder = proResCreateDecoder(3, nullptr);
  const ProResDecodeTarget target{out.data(), rowBytes, format, width, height};
  const int32_t status = proResDecodeFramePrivate(decoder, chain, target, mode, discardAlpha, opaque);
  proResDestroyDecoder(decoder);
  return status;
}

}  // namespace

// Each case spoils one field of a good frame, so the status can be traced to that field. The
// untouched destination shows that the refusal came before any pixel was stored.
TEST(ProResDecode, MalformedHeadersAreRefusedBeforeAnyWrite) {
  const Fixture& f = fixture(slicedRecipe());
  ASSERT_FALSE(f.frame.empty());
  const FrameLayout l = layoutOf(f.frame);
  struct Case {
    const char* what;
    void (*change)(std::vector<uint8_t>&, const FrameLayout&);
    int32_t expected;
  };
  // Several values sit right at a limit: a header size of 19 is one less than the 20 fixed bytes,
  // a picture header of 7 is one less than 8, and a frame size one past the buffer is the smallest
  // overrun. The last two cases are well-formed sizes with unsupported contents, and they get
  // codes of their own.
  const Case cases[] = {
      {"frame size 20", [](std::vector<uint8_t>& b, const FrameLayout&) { setFrameSize(b, 20); },
       kProResMalformedFrame},
      {"frame size past the bytes",
       [](std::vector<uint8_t>& b, const FrameLayout&) { setFrameSize(b, uint32_t(b.size() + 1)); },
       kProResMalformedFrame},
      {"negative frame size", [](std::vector<uint8_t>& b, const FrameLayout&) { setFrameSize(b, 0x80000000u); },
       kProResMalformedFrame},
      {"header size 19",
       [](std::vector<uint8_t>& b, const FrameLayout&) {
         // The header size is big-endian, so the high byte is cleared as well.
         b[8] = 0;
         b[9] = 19;
       },
       kProResMalformedFrame},
      {"version 2", [](std::vector<uint8_t>& b, const FrameLayout&) { b[11] = 2; }, kProResMalformedFrame},
      {"width 0", [](std::vector<uint8_t>& b, const FrameLayout&) { b[16] = b[17] = 0; }, kProResMalformedFrame},
      {"picture header 7", [](std::vector<uint8_t>& b, const FrameLayout& at) { b[at.picture] = 7 << 3; },
       kProResMalformedFrame},
      {"interlace mode 3", [](std::vector<uint8_t>& b, const FrameLayout&) { b[20] |= 0x0C; }, kProResUnsupportedMode},
      {"chroma format 1", [](std::vector<uint8_t>& b, const FrameLayout&) { b[20] = uint8_t((b[20] & 0x3F) | 0x40); },
       kProResNoOutputKernel},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the changes from adding up.
    std::vector<uint8_t> frame = f.frame;
    c.change(frame, l);
    const Decoded d = decodeFrame(frame, kB64a, f.width, f.height);
    EXPECT_EQ(d.status, c.expected) << c.what;
    EXPECT_TRUE(untouched(d)) << c.what;
  }
}

// Cuts frames short at many places and lets a guard page catch a read past the end. The three
// recipes take the cuts through plain slices, slices with alpha and frames of two fields.
TEST(ProResDecode, TruncatedAndOverlongDataNeverReadOutside) {
  for (const FixtureRecipe& recipe : {slicedRecipe(), alphaRecipe(16), fieldRecipe("tff")}) {
    const Fixture& f = fixture(recipe);
    ASSERT_FALSE(f.frame.empty());
    const FrameLayout l = layoutOf(f.frame);
    // These cuts fall on or next to the boundaries between structures: inside the frame header, at
    // the end of its fixed part (8 + 20 = 28), around the picture header, inside an index entry
    // and just into the slice data.
    std::vector<size_t> cuts = {
        21,          24,     28,         29,         l.picture,         l.picture + 1, l.picture + 8,
        l.index + 1, l.data, l.data + 1, l.data + 9, f.frame.size() - 1};
    // A step of 97 is odd, so the cuts drift over even and odd positions of the two-byte fields.
    for (size_t cut = 22; cut < f.frame.size(); cut += 97) cuts.push_back(cut);
    for (size_t cut : cuts) {
      // The frame is copied into a buffer that ends at a guard page.
      TestSupport::GuardedBuffer input(cut, true);
      std::copy(f.frame.begin(), f.frame.begin() + std::ptrdiff_t(cut), input.data());
      // The stored size has to follow the cut. With the old size, the check for a size past the
      // bytes would refuse each frame, and the code behind it would never see short data.
      input.data()[0] = uint8_t(cut >> 24);
      input.data()[1] = uint8_t(cut >> 16);
      input.data()[2] = uint8_t(cut >> 8);
      input.data()[3] = uint8_t(cut);
      const std::vector<uint8_t> frame(input.data(), input.data() + cut);
      const Decoded d = decodeFrame(frame, kB64a, f.width, f.height);
      // Both outcomes are allowed: a cut in the slice data may still give a picture, with the cut
      // length as status, while a cut in the headers cannot.
      EXPECT_TRUE(d.status == int32_t(cut) || d.status == kProResMalformedFrame) << recipe.name << " cut " << cut;
      ProResDecoderHandle decoder = proResOpenDecoder(2, nullptr);
      std::vector<uint8_t> pixels(size_t(proResBytesPerRow(f.width, kB64a, 0)) * size_t(f.height));
      ProResPixelBuffer buffer{pixels.data(), proResBytesPerRow(f.width, kB64a, 0), kB64a, f.width, f.height};
      // This call reads straight from the guarded memory. The vector used above is a copy without
      // a guard page, so it checks the status but would not trap a small overrun.
      const int32_t status = proResDecodeFrame(decoder, input.data(), int32_t(cut), &buffer, 0, 0);
      EXPECT_TRUE(status == int32_t(cut) || status == kProResMalformedFrame);
      proResCloseDecoder(decoder);
    }
    // Index entries that all claim more than the data holds.
    std::vector<uint8_t> frame = f.frame;
    // Each entry becomes 65535 bytes. Wrong slice sizes do not fail the frame as a whole: the
    // status is still the full frame size.
    for (int i = 0; i < l.slices; ++i) frame[l.index + 2 * size_t(i)] = frame[l.index + 2 * size_t(i) + 1] = 0xFF;
    EXPECT_EQ(decodeFrame(frame, kB64a, f.width, f.height).status, int32_t(frame.size())) << recipe.name;
  }
}

// Spoils one slice and checks three things: the frame is still accepted, the pixels around the
// slice are those of the good frame, and the slice itself has one uniform grey rather than rows
// left over from the previous decode.
TEST(ProResDecode, SliceWithBadHeaderIsStoredGrey) {
  const Fixture& f = fixture(slicedRecipe());
  const FrameLayout l = layoutOf(f.frame);
  ASSERT_EQ(l.slices, 12);  // 4 rows of 3 slices of 2 macroblocks
  std::vector<uint8_t> damaged = f.frame;
  // Slices have no stored offsets, so the position is the sum of the sizes before it. With 3
  // slices per row, slice 4 is row 1, column 1, and the sizes of slices 0 to 3 are added.
  size_t slice = l.data;
  for (int i = 0; i < 4; ++i)
    slice += (size_t(f.frame[l.index + 2 * size_t(i)]) << 8) | f.frame[l.index + 2 * size_t(i) + 1];
  damaged[slice] = 0;  // the middle slice of row 1: header size 0
  for (uint32_t format : {kV216, kB64a}) {
    const int32_t pitch = proResBytesPerRow(f.width, format, 0);
    // A 'v216' pixel is one chroma and one luma sample, Cb on even columns and Cr on odd ones. The
    // pixels of a grey slice are equal only because both chroma values are neutral.
    const int32_t bytesPerPixel = format == kV216 ? 4 : 8;
    // One decoder: its row buffer holds a good frame's rows when the damaged one comes.
    ProResDecoderHandle decoder = proResOpenDecoder(1, nullptr);
    std::vector<uint8_t> good(size_t(pitch) * size_t(f.height));
    // The fill differs from grey, so a slice that was skipped instead of stored would fail the
    // level checks below.
    std::vector<uint8_t> bad(good.size(), 0xA5);
    ProResPixelBuffer goodBuffer{good.data(), pitch, format, f.width, f.height};
    ProResPixelBuffer badBuffer{bad.data(), pitch, format, f.width, f.height};
    ASSERT_GT(proResDecodeFrame(decoder, f.frame.data(), int32_t(f.frame.size()), &goodBuffer, 0, 0), 0);
    ASSERT_EQ(proResDecodeFrame(decoder, damaged.data(), int32_t(damaged.size()), &badBuffer, 0, 0),
              int32_t(damaged.size()));
    proResCloseDecoder(decoder);
    std::vector<uint8_t> greyPixel;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const size_t at = size_t(y) * size_t(pitch) + size_t(x) * size_t(bytesPerPixel);
        const bool inDamaged = y >= 16 && y < 32 && x >= 32 && x < 64;
        // RGB odd pixels take half their chroma from the right neighbour: the seams differ.
        if (format == kB64a && y >= 16 && y < 32 && (x == 31 || x == 63)) continue;
        const std::vector<uint8_t> pixel(bad.begin() + std::ptrdiff_t(at),
                                         bad.begin() + std::ptrdiff_t(at + size_t(bytesPerPixel)));
        if (!inDamaged) {
          ASSERT_TRUE(std::equal(pixel.begin(), pixel.end(), good.begin() + std::ptrdiff_t(at))) << x << "," << y;
        } else if (greyPixel.empty()) {
          // The first damaged pixel becomes the reference for the rest; its actual level is
          // checked after the loops.
          greyPixel = pixel;
        } else {
          ASSERT_EQ(pixel, greyPixel) << x << "," << y;
        }
      }
    if (format == kV216) {
      // Zero samples: mid-level luma and neutral chroma.
      EXPECT_EQ(little16(greyPixel.data()), 32768u);
      EXPECT_EQ(little16(greyPixel.data() + 2), 32768u);
    } else {
      // 'b64a' stores alpha first, then red, green and blue, all big-endian. Equal colour channels
      // are enough to prove grey.
      EXPECT_EQ(big16(greyPixel.data()), 65535u);
      EXPECT_EQ(big16(greyPixel.data() + 2), big16(greyPixel.data() + 4));
      EXPECT_EQ(big16(greyPixel.data() + 4), big16(greyPixel.data() + 6));
    }
  }
}

TEST(ProResDecode, FieldsInterleaveAndHalfHeightGivesTheFirstField) {
  for (const char* order : {"tff", "bff"}) {
    const Fixture& f = fixture(fieldRecipe(order));
    ASSERT_FALSE(f.frame.empty());
    const bool topFirst = std::string(order) == "tff";
    // Bits 2 and 3 of this byte hold the field order: 1 for top field first, 2 for bottom field
    // first. This confirms that the encoder really made the frame the test needs.
    EXPECT_EQ(f.frame[20] & 0x0C, topFirst ? 0x04 : 0x08);
    const Decoded full = decodeFrame(f.frame, kB64a, f.width, f.height);
    ASSERT_EQ(full.status, int32_t(f.frame.size()));
    // A destination of half the height receives the field that comes first in the stream, yet the
    // status is still the size of the whole frame.
    const Decoded field = decodeFrame(f.frame, kB64a, f.width, f.height / 2, 1);
    ASSERT_EQ(field.status, int32_t(f.frame.size()));
    for (int y = 0; y < f.height / 2; ++y) {
      // Row 5 of the first field is frame row 10 when the top field leads, and row 11 when the
      // bottom field does.
      const int frameRow = 2 * y + (topFirst ? 0 : 1);
      ASSERT_TRUE(std::equal(field.bytes.begin() + y * field.rowBytes, field.bytes.begin() + (y + 1) * field.rowBytes,
                             full.bytes.begin() + frameRow * full.rowBytes))
          << order << " row " << y;
    }
    // The other field through the private modes: 3 is the top field, 4 the bottom one.
    const ProResBufferChain chain{f.frame.data(), f.frame.size(), nullptr};
    std::vector<uint8_t> out;
    // The private modes go by the field's place in the picture, not by coding order, so the
    // expected rows are the same for both orders.
    ASSERT_GT(decodePrivate(f.frame, chain, out, full.rowBytes, f.width, f.height / 2, kB64a, 3), 0);
    for (int y = 0; y < f.height / 2; ++y)
      ASSERT_TRUE(std::equal(out.begin() + y * full.rowBytes, out.begin() + (y + 1) * full.rowBytes,
                             full.bytes.begin() + 2 * y * full.rowBytes))
          << order << " top row " << y;
    ASSERT_GT(decodePrivate(f.frame, chain, out, full.rowBytes, f.width, f.height / 2, kB64a, 4), 0);
    for (int y = 0; y < f.height / 2; ++y)
      ASSERT_TRUE(std::equal(out.begin() + y * full.rowBytes, out.begin() + (y + 1) * full.rowBytes,
                             full.bytes.begin() + (2 * y + 1) * full.rowBytes))
          << order << " bottom row " << y;
  }
  const Fixture& progressive = fixture(slicedRecipe());
  const ProResBufferChain chain{progressive.frame.data(), progressive.frame.size(), nullptr};
  std::vector<uint8_t> out;
  // Single fields of a progressive frame: refused (the half-height writer check comes first).
  for (int mode : {3, 4, 5})
    EXPECT_EQ(decodePrivate(progressive.frame, chain, out, 1024, 96, 64, kB64a, mode), kProResNoOutputKernel);

  // This mode gets a different code from the field modes above. The pitch is not the cause: 96
  // pixels of 8 bytes need 768 of the 1024 bytes.
  EXPECT_EQ(decodePrivate(progressive.frame, chain, out, 1024, 96, 64, kB64a, 12), kProResUnsupportedMode);
}

TEST(ProResDecode, AlphaMatchesFfmpegWithinOneStep) {
  for (int bits : {8, 16}) {
    const Fixture& f = fixture(alphaRecipe(bits));
    ASSERT_TRUE(f.hasAlpha);
    const Decoded d = decodeFrame(f.frame, kB64a, f.width, f.height);
    ASSERT_EQ(d.status, int32_t(f.frame.size()));
    const Decoded discarded = decodeFrame(f.frame, kB64a, f.width, f.height, 0, true);
    int worst = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const uint32_t ours = big16(d.bytes.data() + size_t(y) * size_t(d.rowBytes) + 8 * size_t(x));
        // Scales 16 bits to 12 with rounding to nearest, to match the reference plane: 32768
        // becomes (32768 * 4095 + 32767) / 65535 = 2048. The largest product is about 268 million,
        // so 32 bits are enough.
        const int ours12 = int((ours * 4095 + 32767) / 65535);
        worst = std::max(worst, std::abs(ours12 - int(f.a[size_t(y) * size_t(f.width) + size_t(x)])));
        // Discarding alpha must still write the channel, as fully opaque.
        ASSERT_EQ(big16(discarded.bytes.data() + size_t(y) * size_t(d.rowBytes) + 8 * size_t(x)), 65535u);
        // Colour is the same with or without alpha.
        ASSERT_TRUE(
            std::equal(d.bytes.begin() + std::ptrdiff_t(size_t(y) * size_t(d.rowBytes) + 8 * size_t(x) + 2),
                       d.bytes.begin() + std::ptrdiff_t(size_t(y) * size_t(d.rowBytes) + 8 * size_t(x) + 8),
                       discarded.bytes.begin() + std::ptrdiff_t(size_t(y) * size_t(d.rowBytes) + 8 * size_t(x) + 2)));
      }
    std::printf("alpha %d bits: max |delta| %d at 12 bits\n", bits, worst);
    EXPECT_LE(worst, 1) << bits;
  }
}

// Checks the opacity flag that the private call returns beside the status.
TEST(ProResDecode, OpacityResult) {
  const Fixture& alpha = fixture(alphaRecipe(16));
  const Fixture& plain = fixture(slicedRecipe());
  FixtureRecipe opaqueRecipe = alphaRecipe(8);
  opaqueRecipe.name = "decode_opaque_alpha";
  // Without the alpha expression the plane stays opaque throughout, so the frame carries alpha
  // that has no visible effect.
  opaqueRecipe.filter = "format=yuva444p10le";
  const Fixture& opaqueAlpha = fixture(opaqueRecipe);
  struct Case {
    const Fixture* f;
    uint32_t format;
    uint8_t discard;
    uint8_t expected;
  };
  // The flag is 1 for a frame without alpha and for one whose alpha is opaque everywhere. It is 0
  // for translucent alpha, but also when alpha is discarded or the format cannot hold it, so 0
  // does not prove that a translucent pixel exists.
  for (const Case c : {Case{&plain, kB64a, 0, 1}, Case{&alpha, kB64a, 0, 0}, Case{&opaqueAlpha, kB64a, 0, 1},
                       Case{&opaqueAlpha, kB64a, 1, 0}, Case{&opaqueAlpha, kV216, 0, 0}}) {
    const ProResBufferChain chain{c.f->frame.data(), c.f->frame.size(), nullptr};
    std::vector<uint8_t> out;
    // 7 is neither answer, so a result that was never written fails the comparison.
    uint8_t opaque = 7;
    ASSERT_GT(decodePrivate(c.f->frame, chain, out, proResBytesPerRow(c.f->width, c.format, 0), c.f->width, c.f->height,
                            c.format, 1, &opaque, c.discard),
              0);
    EXPECT_EQ(opaque, c.expected) << c.f->width << " " << c.format << " " << int(c.discard);
  }
}

TEST(ProResDecode, WorkerCountsAndConcurrentDecodersGiveIdenticalBytes) {
  for (const FixtureRecipe& recipe : {slicedRecipe(), alphaRecipe(16), fieldRecipe("bff")}) {
    const Fixture& f = fixture(recipe);
    // The decode with a single worker is the reference; slices handed out in another order must
    // not change a byte.
    const Decoded one = decodeFrame(f.frame, kB64a, f.width, f.height, 0, false, 1);
    ASSERT_GT(one.status, 0);
    for (int threads : {2, 8})
      EXPECT_EQ(decodeFrame(f.frame, kB64a, f.width, f.height, 0, false, threads).bytes, one.bytes);
    Decoded a;
    Decoded b;
    // Two decoders run at once on the same input, which would expose state shared between
    // decoders. The results are read only after both joins.
    std::thread first([&] { a = decodeFrame(f.frame, kB64a, f.width, f.height, 0, false, 3); });
    std::thread second([&] { b = decodeFrame(f.frame, kB64a, f.width, f.height, 0, false, 3); });
    first.join();
    second.join();
    EXPECT_EQ(a.bytes, one.bytes);
    EXPECT_EQ(b.bytes, one.bytes);
  }
}

TEST(ProResDecode, ChainOfSeveralNodesGivesTheSameBytes) {
  const Fixture& f = fixture(alphaRecipe(8));
  const Decoded whole = decodeFrame(f.frame, kB64a, f.width, f.height);
  ASSERT_GT(whole.status, 0);
  // Cut inside the frame header, inside the slice index and inside slices.
  const FrameLayout l = layoutOf(f.frame);
  // Offset 13 splits the frame header, and index + 3 falls between the two bytes of the second
  // index entry, so a value has to be put together from two nodes. The last cut leaves a node of
  // just 2 bytes. The list must ascend, since each length is an end minus the previous end in
  // unsigned arithmetic.
  const size_t cuts[] = {13, l.index + 3, l.data + 5, l.data + 301, f.frame.size() - 2};
  // Sized in advance because the nodes point at each other; growing the vector while linking would
  // move them and break the links.
  std::vector<ProResBufferChain> nodes(std::size(cuts) + 1);
  size_t start = 0;
  for (size_t i = 0; i <= std::size(cuts); ++i) {
    const size_t end = i < std::size(cuts) ? cuts[i] : f.frame.size();
    nodes[i] = ProResBufferChain{f.frame.data() + start, end - start, i + 1 < nodes.size() ? &nodes[i + 1] : nullptr};
    start = end;
  }
  std::vector<uint8_t> out;
  ASSERT_EQ(decodePrivate(f.frame, nodes[0], out, whole.rowBytes, f.width, f.height, kB64a, 1),
            int32_t(f.frame.size()));
  EXPECT_EQ(out, whole.bytes);
}

// Builds a compact frame from a standard one by rewriting the header and copying the picture bytes
// unchanged, so a difference in the pixels can only come from how the header is read.
TEST(ProResDecode, CompactHeaderDecodesLikeTheStandardOne) {
  FixtureRecipe recipe;
  recipe.name = "decode_quant_default";
  recipe.profile = 2;
  recipe.width = 64;
  recipe.height = 48;
  recipe.options = {"-quant_mat", "default"};
  const Fixture& f = fixture(recipe);
  const FrameLayout l = layoutOf(f.frame);
  // The compact form loads no matrix: the standard frame must not either, or load the default one.
  const uint8_t loads = f.frame[8 + 19];
  // The two low flag bits announce one matrix of 64 bytes each, stored from offset 28. With both
  // set, 128 bytes are checked; with neither, the loop does not run.
  for (size_t i = 0; i < 64 * size_t((loads & 1) + ((loads >> 1) & 1)); ++i) ASSERT_EQ(f.frame[28 + i], 4);
  // The compact header takes 24 bytes, and everything from the picture header on follows it.
  std::vector<uint8_t> compact(24 + f.frame.size() - l.picture, 0);
  compact[4] = 0x01;
  compact[5] = 0x12;
  // Width and height, two bytes each and in the same byte order as in the standard header.
  compact[6] = f.frame[16];
  compact[7] = f.frame[17];
  compact[8] = f.frame[18];
  compact[9] = f.frame[19];
  compact[16] = 0x20;                         // progressive
  compact[17] = uint8_t(f.frame[20] & 0xC0);  // chroma format
  // The colour labels go across as well. The last is the matrix code, which the RGB conversion
  // depends on, so losing it could change the pixels.
  compact[18] = f.frame[22];
  compact[19] = f.frame[23];
  compact[20] = f.frame[24];
  std::copy(f.frame.begin() + std::ptrdiff_t(l.picture), f.frame.end(), compact.begin() + 24);
  // The two headers differ in length, so the size is set from the finished buffer.
  setFrameSize(compact, uint32_t(compact.size()));
  const Decoded standard = decodeFrame(f.frame, kB64a, f.width, f.height);
  const Decoded fromCompact = decodeFrame(compact, kB64a, f.width, f.height);
  ASSERT_GT(standard.status, 0);
  // Each status counts its own frame's bytes, so the two differ although the pixels agree.
  ASSERT_EQ(fromCompact.status, int32_t(compact.size()));
  EXPECT_EQ(fromCompact.bytes, standard.bytes);
}

// Writes each format into memory bordered by guard pages, so a store outside the rows faults
// instead of passing unnoticed.
TEST(ProResDecode, GuardedDestinationsAreWrittenOnlyInside) {
  const char* formats[] = {"b64a", "rg48", "rg64", "R10k", "r210", "n302", "BGRA", "v216", "w216", "v210"};
  for (bool is444 : {false, true}) {
    const Fixture& f = fixture(oddRecipe(is444));
    // The last macroblock must stick out past the right edge, because that is where a writer
    // working in whole blocks would overrun.
    ASSERT_NE(f.width % 16, 0);
    for (const char* name : formats) {
      // The code function takes an array of five characters, but the list holds pointers. The cast
      // is valid because each name is four characters and a terminator; a shorter name would be
      // read past its end.
      const uint32_t format = proResFourCC(reinterpret_cast<const char(&)[5]>(*name));
      if (is444 && format == proResFourCC("BGRA")) continue;  // no 8-bit writer for 4:4:4 yet
      const int32_t rowBytes = proResBytesPerRow(f.width, format, 0);
      const size_t bytes = size_t(rowBytes) * size_t(f.height);
      std::vector<uint8_t> reference;
      for (size_t offset : {size_t(0), size_t(1), size_t(6)}) {
        // Ends exactly at the guard page, and starts right after the other one.
        for (bool tail : {true, false}) {
          // The offset applies only to the buffer behind the front guard, where it shifts the
          // first pixel by 0, 1 or 6 bytes. A buffer at the rear guard must end exactly there, so
          // its size determines its alignment.
          TestSupport::GuardedBuffer buffer(bytes + (tail ? 0 : offset), tail, 0);
          uint8_t* base = buffer.data() + (tail ? 0 : offset);
          ProResPixelBuffer pixels{base, rowBytes, format, f.width, f.height};
          ProResDecoderHandle decoder = proResOpenDecoder(2, nullptr);
          ASSERT_EQ(proResDecodeFrame(decoder, f.frame.data(), int32_t(f.frame.size()), &pixels, 0, 0),
                    int32_t(f.frame.size()))
              << name;
          proResCloseDecoder(decoder);
          // Aligned and unaligned destinations (kernels A and B) agree.
          const std::vector<uint8_t> got(base, base + bytes);
          // The first placement supplies the reference, and the later ones must match it byte for
          // byte.
          if (reference.empty())
            reference = got;
          else
            EXPECT_EQ(got, reference) << name << " offset " << offset;
        }
      }
    }
  }
}

// The viewer's rows hold what 'b64a' holds, less alpha (or with an opaque
// one in its place, whatever the frame's alpha): 4:2:2 through the row
// converter, 4:4:4 through the macroblock writer, in even and odd widths.
TEST(ProResDecode, NativeRgbRowsHoldTheB64aValues) {
  for (const uint32_t format : {kProResRgb48, kProResRgba64}) {
    const int32_t samples = format == kProResRgba64 ? 4 : 3;
    for (const FixtureRecipe& recipe : {slicedRecipe(), alphaRecipe(16), oddRecipe(false), oddRecipe(true)}) {
      const Fixture& f = fixture(recipe);
      const Decoded b64a = decodeFrame(f.frame, kB64a, f.width, f.height);
      const Decoded rgb = decodeFrame(f.frame, format, f.width, f.height);
      ASSERT_GT(b64a.status, 0) << recipe.name;
      ASSERT_EQ(rgb.status, b64a.status) << recipe.name << " " << samples;
      int differing = 0;
      int translucent = 0;
      for (int32_t y = 0; y < f.height; ++y) {
        for (int32_t x = 0; x < f.width; ++x) {
          const uint8_t* big = b64a.bytes.data() + size_t(y) * size_t(b64a.rowBytes) + 8 * size_t(x);
          // Pixels here are 6 or 8 bytes, depending on whether an alpha sample is stored.
          const uint8_t* native = rgb.bytes.data() + size_t(y) * size_t(rgb.rowBytes) + 2 * samples * size_t(x);
          uint16_t values[4];
          // The samples are in the machine's byte order, and copying them avoids reading 16-bit
          // values through a byte pointer.
          std::memcpy(values, native, 2 * size_t(samples));
          // The big-endian pixel starts with two alpha bytes, so red is at bytes 2 and 3, green at
          // 4 and 5, blue at 6 and 7. Differences are counted rather than asserted one by one,
          // which reports the extent of a mismatch in one number.
          for (int c = 0; c < 3; ++c) differing += values[c] != ((uint32_t(big[2 + 2 * c]) << 8) | big[3 + 2 * c]);
          if (samples == 4) translucent += values[3] != 65535;
        }
      }
      EXPECT_EQ(differing, 0) << recipe.name << " " << samples;
      EXPECT_EQ(translucent, 0) << recipe.name;
    }
  }
}

// Rounding mode is state of the thread, and the pixel arithmetic depends on it. The test wants two
// things: the same pixels whatever mode was set before, and the caller's register unchanged
// afterwards.
TEST(ProResDecode, RgbDecodeRestoresTheCallersRoundingMode) {
  const Fixture& f422 = fixture(slicedRecipe());
  const Fixture& f444 = fixture(alphaRecipe(16));
  for (const Fixture* f : {&f422, &f444}) {
    // Decoded before the register is touched, so it can serve as the reference.
    const Decoded normal = decodeFrame(f->frame, kB64a, f->width, f->height);
    const unsigned saved = _mm_getcsr();
    // Round toward zero, with flush-to-zero and a masked exception bit changed too.
    const unsigned odd = (saved & ~0x6000u) | 0x6000u | 0x8000u;
    _mm_setcsr(odd);
    std::vector<uint8_t> pixels(normal.bytes.size());
    ProResPixelBuffer buffer{pixels.data(), normal.rowBytes, kB64a, f->width, f->height};
    // A single worker thread inherits nothing: the kernels set the mode themselves. Decode
    // on this thread's own rounding by running the kernels through a one-worker pool.
    ProResDecoderHandle decoder = proResOpenDecoder(1, [] { _mm_setcsr((_mm_getcsr() & ~0x6000u) | 0x6000u); });
    const int32_t status = proResDecodeFrame(decoder, f->frame.data(), int32_t(f->frame.size()), &buffer, 0, 0);
    proResCloseDecoder(decoder);
    // Read before the saved value goes back, or the comparison would see the test's own restore.
    // The restore in turn comes before the assertions, because a failing ASSERT returns at once
    // and would leave later tests with the odd mode.
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);
    ASSERT_GT(status, 0);
    EXPECT_EQ(after, odd);
    EXPECT_EQ(pixels, normal.bytes);
  }
}

// A slice that cannot be decoded has no alpha either. It must come out opaque, since zero alpha
// would leave a hole in the picture.
TEST(ProResDecode, SliceWithBadHeaderIsOpaqueInAlphaFrames) {
  const Fixture& f = fixture(alphaRecipe(16));
  const FrameLayout l = layoutOf(f.frame);
  std::vector<uint8_t> damaged = f.frame;
  damaged[l.data] = 0;  // the first slice: the top-left macroblocks
  const Decoded d = decodeFrame(damaged, kB64a, f.width, f.height);
  ASSERT_EQ(d.status, int32_t(damaged.size()));
  const Decoded good = decodeFrame(f.frame, kB64a, f.width, f.height);
  // Bits 4 and 5 of this byte hold the slice width as a power of two in macroblocks: 2 means 4
  // macroblocks, or 16 << 2 = 64 pixels. A nominal width beyond the picture is limited in the loop
  // below.
  const int sliceWidth = 16 << ((f.frame[l.picture + 7] >> 4) & 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < std::min(sliceWidth, f.width); ++x) {
      const uint8_t* pixel = d.bytes.data() + size_t(y) * size_t(d.rowBytes) + 8 * size_t(x);
      ASSERT_EQ(big16(pixel), 65535u) << x << "," << y;
      // The corner pixel lies in the damaged slice too, so comparing red with it shows that the
      // area is uniform without fixing the level.
      ASSERT_EQ(big16(pixel + 2), big16(d.bytes.data() + 2)) << x << "," << y;
    }
  // The next macroblock row is the good frame's.
  EXPECT_TRUE(std::equal(d.bytes.begin() + 16 * d.rowBytes, d.bytes.end(), good.bytes.begin() + 16 * d.rowBytes));
}
