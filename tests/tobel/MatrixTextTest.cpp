/*
 * Checks how matrices are written to and read from ASCII files, by name and through an open
 * stream. Files written here are decoded by the Python oracle, and files saved by numpy are read
 * back, so both directions are tested against a second implementation. The other tests feed short
 * texts through a temporary stream to the reader and look at the returned ErrorValue, the logged
 * message and the elements stored up to the failure.
 */
#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "tobel/matrix.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using Fixtures::readRaw;
using Imath::half;
using TestSupport::readFile;
using TestSupport::writeFile;
using Tobel::matrix;

namespace {

// unique_ptr does not call the deleter for a null pointer, so std::fclose never receives one.
// Closing a stream from std::tmpfile also removes its file.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The text as a stream to read from.
File textStream(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  // Without going back to the start the reader would begin at the end of the text. The C library
  // also requires a repositioning or flush between writing to a stream and reading from it.
  std::rewind(f);
  return File(f);
}

// A null format leaves the choice of the format to freadASCII. The stream lives until the return,
// and elements stored before an error stay in m for the caller to inspect.
template <class T>
ErrorValue readText(matrix<T>& m, const std::string& text, const char* format = nullptr) {
  File f = textStream(text);
  return m.freadASCII(f.get(), format);
}

}  // namespace

TEST(MatrixText, WriterLayoutAndNumpyReadsIt) {
  const TestSupport::TemporaryFolder folder("lumora-tobel-text");
  const matrix<int> ints = makeMatrix<int>(2, 3, {1, 2, 3, 4, 5, 6});
  ASSERT_FALSE(ints.writeASCII(folder.file("i32.txt"), nullptr).isError);
  // A space follows each value, the last of a line included.
  EXPECT_EQ(readFile(folder.file("i32.txt")), "1 2 3 \n4 5 6 \n");
  // 9, 10, 13 and 32 are the codes of tab, line feed, carriage return and space. Bytes written as
  // characters instead of numbers would turn into separators and get lost.
  const matrix<unsigned char> bytes = makeMatrix<unsigned char>(1, 6, {0, 9, 10, 13, 32, 255});
  ASSERT_FALSE(bytes.writeASCII(folder.file("u8.txt"), nullptr).isError);
  const matrix<half> halves = makeMatrix<half>(1, 2, {half(0.5f), half(-3.25f)});
  ASSERT_FALSE(halves.writeASCII(folder.file("f16.txt"), nullptr).isError);
  // The largest 64-bit value would come out as -1 with a signed format.
  const matrix<unsigned long long> wide = makeMatrix<unsigned long long>(1, 1, {18446744073709551615ull});
  ASSERT_FALSE(wide.writeASCII(folder.file("u64.txt"), nullptr).isError);
  EXPECT_EQ(readFile(folder.file("u64.txt")), "18446744073709551615 \n");
  {
    // The stream has to be closed at the end of this block, so that its buffered text is in the
    // file when the oracle reads it.
    File stream(std::fopen(folder.file("f64.txt").c_str(), "w"));
    ASSERT_FALSE(makeMatrix<double>(2, 2, {0.25, -1.5, 1e6, 3}).fwriteASCII(stream.get(), nullptr).isError);
  }
  ASSERT_TRUE(Fixtures::runOracle("text", folder.path()));
  EXPECT_EQ(readRaw<double>(folder.file("i32.decoded")), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(readRaw<double>(folder.file("u8.decoded")), (std::vector<double>{0, 9, 10, 13, 32, 255}));
  EXPECT_EQ(readRaw<double>(folder.file("f16.decoded")), (std::vector<double>{0.5, -3.25}));
  EXPECT_EQ(readRaw<double>(folder.file("f64.decoded")), (std::vector<double>{0.25, -1.5, 1e6, 3}));

  // numpy.savetxt's files read back, and our own files round-trip.
  matrix<short> shorts = makeMatrix<short>(3, 4);
  ASSERT_FALSE(shorts.readASCII(folder.file("saved_i16.txt"), nullptr).isError);
  // The first and last values are the limits of short, which the range check has to let through.
  EXPECT_EQ(elements(shorts), (std::vector<short>{-32768, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 32767}));
  matrix<float> floats = makeMatrix<float>(2, 2);
  ASSERT_FALSE(floats.readASCII(folder.file("saved_f32.txt"), nullptr).isError);
  EXPECT_EQ(elements(floats), (std::vector<float>{0.5f, -0.25f, 1000.125f, 0.0f}));
  matrix<unsigned char> back = makeMatrix<unsigned char>(1, 6);
  ASSERT_FALSE(back.readASCII(folder.file("u8.txt"), nullptr).isError);
  EXPECT_EQ(elements(back), elements(bytes));
}

TEST(MatrixText, ReaderToleratesSeparatorsAndChecksLineStructure) {
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6};
  // Accepted are both kinds of line end, tabs, repeated blanks, empty lines between scanlines, a
  // last line without an end, and any text after the last scanline.
  for (const char* text : {"1 2 3\n4 5 6\n", "1 2 3\r\n4 5 6\r\n", "1    2 3 \n\n\n4 5 6", "1 2 3\n4 5 6\nmore text\n",
                           "1\t2\t3\n4 5 6\n"}) {
    matrix<int> m = makeMatrix<int>(2, 3);
    EXPECT_FALSE(readText(m, text).isError) << text;
    EXPECT_EQ(elements(m), expected) << text;
  }
  struct Bad {
    const char* text;
    const char* cause;
  };
  // A line end closes a scanline: in the first case the reader must not fetch its third value from
  // the line below. A word that is no number counts as missing data, whereas a number too large
  // for the element type has a cause of its own.
  const Bad bad[] = {
      {"1 2\n4 5 6\n", "missing data in scanline 0"},
      {"1 2 3 4\n4 5 6\n", "additional data in scanline 0"},
      {"1 2 3\n", "unexpected end of file in scanline 1"},
      {"1 x 3\n4 5 6\n", "missing data in scanline 0"},
      {"1 2 3\n4 70000000000 6\n", "value out of range in scanline 1"},
      {"", "unexpected end of file in scanline 0"},
  };
  for (const Bad& b : bad) {
    matrix<int> m = makeMatrix<int>(2, 3);
    // A fresh capture for each text keeps the message of an earlier case from satisfying the
    // check.
    TestSupport::LogCapture log;
    const ErrorValue result = readText(m, b.text);
    EXPECT_EQ(result.message, std::string("failed to read matrix from ASCII file\n  - ") + b.cause) << b.text;
    EXPECT_TRUE(log.contains(std::string("Tobel::matrix<T>::freadASCII: failed to read ASCII file: ") + b.cause));
  }
  matrix<int> m;
  // The handle is checked before the size: this matrix has no elements and the call fails all the
  // same.
  EXPECT_EQ(m.freadASCII(nullptr, nullptr).message, "failed to read matrix from ASCII file\n  - invalid file handle.");
}

TEST(MatrixText, OutOfRangeValuesAreRefusedNotWrapped) {
  matrix<unsigned short> words = makeMatrix<unsigned short>(1, 2, {1, 1});
  EXPECT_TRUE(readText(words, "7 70000\n").isError);
  // Wrapped to 16 bits, 70000 would have been stored as 4464. The 7 before it stays, since a
  // failed read does not restore the old elements.
  EXPECT_EQ(elements(words), (std::vector<unsigned short>{7, 1}));
  matrix<unsigned char> bytes = makeMatrix<unsigned char>(1, 2);
  EXPECT_TRUE(readText(bytes, "256 1\n").isError);
  // For unsigned types a negative number is out of range as well and must not become 255.
  EXPECT_TRUE(readText(bytes, "-1 1\n").isError);
  EXPECT_FALSE(readText(bytes, "255 0\n").isError);
  matrix<half> halves = makeMatrix<half>(1, 1);
  // 65504 is the largest finite half, and 70000 would turn into infinity.
  EXPECT_TRUE(readText(halves, "70000\n").isError);
  EXPECT_FALSE(readText(halves, "65504\n").isError);
  matrix<int> ints = makeMatrix<int>(1, 2);
  // Both limits of int are accepted, and one more than the upper limit is refused.
  EXPECT_FALSE(readText(ints, "-2147483648 2147483647\n").isError);
  EXPECT_TRUE(readText(ints, "2147483648 0\n").isError);
}

TEST(MatrixText, EveryCutOfAFileFailsCleanlyOrReadsAll) {
  // The text has 21 characters. Cut at 21 it is complete, at 19 just the last line end is missing,
  // and at 18 the final 60 has become 6. At 20 the carriage return stands alone and the read must
  // fail, as it must at any shorter length.
  const std::string text = "10 -20 30\r\n40 50 60\r\n";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    matrix<short> m = makeMatrix<short>(2, 3, std::vector<short>(6, 0));
    const ErrorValue result = readText(m, text.substr(0, cut));
    // A last number cut short is still a number ("6" is read); a lone CR
    // behind the last number is no line end.
    if (cut == text.size() || cut == text.size() - 2 || cut == text.size() - 3) {
      EXPECT_FALSE(result.isError) << cut;
      EXPECT_EQ(m.line(1)[2], cut == text.size() - 3 ? 6 : 60);
    } else {
      EXPECT_TRUE(result.isError) << cut;
    }
  }
}

TEST(MatrixText, EmptyAOIsFilesAndFullDisks) {
  matrix<int> none;
  // A matrix without elements needs no data, so even an empty stream is read successfully.
  EXPECT_FALSE(readText(none, "").isError);
  const TestSupport::TemporaryFolder folder("lumora-tobel-text");
  const std::string missing = folder.file("missing.txt");
  // Opening comes first, so a missing file is an error for an empty matrix too.
  EXPECT_EQ(none.readASCII(missing, nullptr).message,
            "matrix<T>::readASCII : failed to read " + missing + ": failed to open file for reading");
  matrix<int> m = makeMatrix<int>(2, 2);
  writeFile(folder.file("short.txt"), "1 2\n");
  // The error from the stream reader is passed on behind the file's name, with its own line break
  // kept.
  EXPECT_EQ(m.readASCII(folder.file("short.txt"), nullptr).message,
            "matrix<T>::readASCII : failed to read " + folder.file("short.txt") +
                ": failed to read matrix from ASCII file\n  - unexpected end of file in scanline 1");
  EXPECT_EQ(m.writeASCII(folder.file("no/such/file.txt"), nullptr).message,
            "Failed to open " + folder.file("no/such/file.txt") + "  for writing");
  EXPECT_EQ(m.fwriteASCII(nullptr, nullptr).message, "fwriteASCII: invalid file handle");
  // Every write to the Linux device /dev/full fails for lack of space. The 40000 values take at
  // least 160000 characters, far more than a usual stdio buffer holds, so the failure already
  // arises during writing and not just when the file is closed.
  const matrix<double> big = makeMatrix<double>(200, 200, std::vector<double>(40000, 1.5));
  EXPECT_TRUE(big.writeASCII("/dev/full", nullptr).isError);
}
