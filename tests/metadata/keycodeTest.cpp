/*
 * Checks keycode values through their visible results: each test builds, parses or shifts a
 * keycode, then compares its text, its numbers or its ordering with literals. A keycode's position
 * is a prefix, a count and a perforation offset, and perfs per key decides when an offset carries
 * into the count. Perfs per frame is a separate setting that the frame-based texts need first, so
 * the order of the setter calls matters in several tests.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/ErrorValue.h"
#include "metadata/keycode.h"

namespace {

// Joins six fields into one string, so a failed comparison shows the whole state and a carry into
// the wrong field is visible at once.
std::string numbers(const keycode& k) {
  std::ostringstream out;
  out << k.getFilmId() << " " << k.getManufacturerCode() << "/" << k.getFilmTypeCode() << " " << k.getPrefix()
      << " " << k.getCount() << " " << k.getPerfOffset();
  return out.str();
}

}  // namespace

TEST(keycode, Defaults) {
  const keycode k;
  EXPECT_EQ(k.getFilmId(), "??");
  EXPECT_FALSE(k.isValid());
  EXPECT_EQ(k.getFilmStockName(), "Unknown (manu code 5, film code 255)");
  EXPECT_EQ(k.toText(), "?? 00 0000-0000+00");
  std::string text;
  // The call reports an error and still fills the text with the perforation form.
  EXPECT_EQ(k.getText(text).message, "Cannot display keycode in frame offset format: perfs per frame were not set.");
  EXPECT_EQ(text, "?? 00 0000-0000+00");
  EXPECT_EQ(k.getPerfsPerKey(), 64);
}

TEST(keycode, FilmStockLookup) {
  EXPECT_EQ(keycode(2, 19, 0, 0, 0, 64).getFilmId(), "EJ");
  EXPECT_EQ(keycode(12, 19, 0, 0, 0, 64).getFilmStockName(), "Kodak 5219, 7219 (VSN3 500T)");
  // A known manufacturer with an unlisted film code keeps the maker's name and shows the code,
  // while the film id falls back to question marks.
  EXPECT_EQ(keycode(2, 55, 0, 0, 0, 64).getFilmStockName(), "Kodak (film code 55)");
  EXPECT_EQ(keycode(2, 55, 0, 0, 0, 64).getFilmId(), "??");
  EXPECT_EQ(keycode(7, 1, 0, 0, 0, 64).getFilmStockName(), "Unknown (manu code 7, film code 1)");
  const auto list = keycode().getFilmStockList();
  EXPECT_EQ(list.size(), 79u);
  EXPECT_EQ(list.back().description, "Fuji 8592, 8692 (REALA 500D)");
  EXPECT_TRUE(keycode(2, 19, 123456, 7890, 12, 64).isValid());
  EXPECT_EQ(keycode(2, 19, 123456, 7890, 12, 64).getBarcodeCheck(), 40);
}

TEST(keycode, NormalisesAndOffsets) {
  EXPECT_EQ(numbers(keycode(2, 19, 100, 5, 64, 64)), "EJ 2/19 100 6 0");
  EXPECT_EQ(numbers(keycode(2, 19, 100, 5, -1, 64)), "EJ 2/19 100 4 63");
  // The constructor wraps the count from -1 to 9999 but leaves the prefix at 100. offsetBy below
  // does carry into the prefix: one perforation past 123456 9999+63 is 123457 0+0.
  EXPECT_EQ(numbers(keycode(2, 19, 100, -1, 0, 64)), "EJ 2/19 100 9999 0");
  const keycode end(2, 19, 123456, 9999, 63, 64);
  EXPECT_EQ(numbers(end.offsetBy(1)), "EJ 2/19 123457 0 0");
  EXPECT_EQ(numbers(end.offsetBy(1).offsetBack(1)), numbers(end));
  keycode absolute(2, 19, 123456, 7, 8, 64);
  // 130 perforations are 2 keys of 64 and 2 over. The last two prefix digits belong to the
  // position too, so 123456 becomes 123400.
  absolute.setAbsolutePerfs(130);
  EXPECT_EQ(numbers(absolute), "EJ 2/19 123400 2 2");
}

TEST(keycode, FeetFramesPerfs) {
  int count = -1, frames = -1, perfs = -1;
  const keycode k(2, 19, 0, 3, 0, 64);
  EXPECT_EQ(k.toFeetFramesPerfs(0, count, frames, perfs).message, "Perfs per frame must not be zero!");
  // All three outputs still hold -1 after the error.
  EXPECT_EQ(count + frames + perfs, -3);
  // With 4 perfs per frame, offset 0 is 0.1; then the frame number rises while the perf number
  // counts down from 4, so offsets 1 to 4 are frame 1 and offset 5 opens frame 2.
  const char* expected[] = {"0.1", "1.4", "1.3", "1.2", "1.1", "2.4"};
  for (int offset = 0; offset < 6; ++offset) {
    keycode at(2, 19, 0, 3, offset, 64);
    ASSERT_FALSE(at.toFeetFramesPerfs(4, count, frames, perfs).isError);
    EXPECT_EQ(std::to_string(frames) + "." + std::to_string(perfs), expected[offset]);
    EXPECT_EQ(count, 3);
  }
  keycode framed(2, 19, 123456, 7890, 5, 64);
  EXPECT_EQ(framed.toFrameOffsetText(0), "Perfs per frame must not be zero!");
  EXPECT_EQ(framed.toFrameOffsetText(4), "EJ 12 3456-7890+02.4");
  EXPECT_EQ(framed.toFramePerfText(4), "EJ 12 3456-7890+08.4");
  // Refused while perfs per frame is unset, so the format stays 0; the same call succeeds after
  // the setter.
  framed.setDisplayFormat(1);
  EXPECT_EQ(framed.getDisplayFormat(), 0);
  framed.setPerfsPerFrame(4);
  framed.setDisplayFormat(1);
  std::string text, stock;
  EXPECT_FALSE(framed.getText(text, stock).isError);
  EXPECT_EQ(text, "EJ 12 3456-7890+02.4");
  EXPECT_EQ(stock, "Kodak 5219, 7219 (VSN3 500T)");
}

TEST(keycode, ParsesTextForms) {
  for (const char* text : {"EJ 12 3456-7890+12", "EJ 12 3456 7890+12", "EJ 12 3456 7890 12", "EJ123456789012",
                           "EJ 123456 7890+12", "EJ 12 3456 789012", "EJ 12 3456789012"}) {
    keycode k;
    k.parse(text, 64);
    EXPECT_EQ(numbers(k), "EJ 255/255 123456 7890 12") << text;
    EXPECT_EQ(k.toPerforationText(), "EJ 12 3456-7890+12") << text;
  }
  keycode frames;
  frames.setPerfsPerFrame(4);
  // Frame 2, perf 4 is the first perforation after the 4 of frame 1, hence offset 5.
  frames.parse("EJ 12 3456-7890+02.4", 64);
  EXPECT_EQ(numbers(frames), "EJ 255/255 123456 7890 5");
  keycode odd;
  odd.parse("X", 64);
  EXPECT_EQ(odd.getFilmId(), "X?");
  // Digits too long for an integer and zero perfs per key must be survived; the empty text then
  // resets the fields.
  odd.parse("-+ 99999999999999999999 -", 0);
  odd.parse("", 64);
  EXPECT_EQ(numbers(odd), "?? 255/255 0 0 0");
}

TEST(keycode, Comparisons) {
  // Perfs per key takes no part in equality. An offset of 12 is below both 16 and 64, so neither
  // value carries.
  keycode a("EJ", 123456, 7890, 12, 64), b("EJ", 123456, 7890, 12, 16);
  EXPECT_EQ(a, b);
  keycode copy(a);
  copy.setPerfsPerFrame(4);
  EXPECT_EQ(copy, a);
  EXPECT_LT(keycode("EJ", 5, 0, 0, 64), keycode("KL", 1, 0, 0, 64));
  EXPECT_LT(keycode("EJ", 5, 0, 0, 64), keycode("EJ", 5, 0, 1, 64));
  EXPECT_GT(keycode("EJ", 6, 0, 0, 64), keycode("EJ", 5, 9, 1, 64));
  EXPECT_LE(a, b);
  EXPECT_GE(a, b);
  EXPECT_NE(keycode(2, 19, 1, 2, 3, 64), keycode(2, 18, 1, 2, 3, 64));
  // The unknown id matches EJ, and only the first four prefix digits count: 1234 equals 1234, but
  // 123556 below starts with 1235.
  EXPECT_TRUE(keycode("EJ", 123456, 0, 0, 64).isSameRoll(keycode("??", 123499, 5, 0, 64)));
  EXPECT_FALSE(keycode("EJ", 123456, 0, 0, 64).isSameRoll(keycode("KJ", 123456, 0, 0, 64)));
  EXPECT_FALSE(keycode("EJ", 123456, 0, 0, 64).isSameRoll(keycode("EJ", 123556, 0, 0, 64)));
}

TEST(keycode, ClearKeepsPerforationSettings) {
  keycode k(2, 19, 12, 34, 5, 64);
  k.setPerfsPerFrame(4);
  k.clear();
  EXPECT_EQ(numbers(k), "?? 255/255 0 0 0");
  EXPECT_EQ(k.getPerfsPerKey(), 64);
  EXPECT_EQ(k.getPerfsPerFrame(), 4);
}
